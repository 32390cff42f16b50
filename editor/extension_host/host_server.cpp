/*
 * Serves the editor's requests over one socket, one frame at a time: serve sends Ready, then
 * dispatches Load, Call and Fill frames to load, call and fill. load runs a script, keeps each
 * record's dict in records_ and reports its index as the handle; call and fill find that dict
 * again by handle. While a hook runs under call, the views it receives ask the editor for nodes
 * and slots through node and slots, which send a request and await the matching answer on the same
 * socket. A closed socket or an out-of-turn frame raises Hangup and ends serve with 0; a malformed
 * frame raises ProtocolError and ends it with 3.
 */
#include "editor/extension_host/host_server.h"

#include <pybind11/pybind11.h>

#include "editor/core/errors.h"
#include "editor/extension_host/budget_text.h"
#include "editor/extension_host/budget_watch.h"
#include "editor/extension_host/extension_script.h"
#include "editor/extension_host/python_runtime.h"

namespace tovani::python {
namespace py = pybind11;

namespace {

// The editor has gone or spoke out of turn; the host has nothing left to do.
struct Hangup {};

// Gives Absent with empty text when the key is missing, Text with the UTF-8 bytes of a str, and
// NotText for anything else or for a str that cannot be encoded (one holding lone surrogates,
// say); that Python error is cleared so none is left pending.
host::TextItem text_item(py::handle record, const char* key) {
    host::TextItem item;
    PyObject* value = PyDict_GetItemString(record.ptr(), key);
    if (!value) return item;
    Py_ssize_t size = 0;
    const char* data = PyUnicode_Check(value) ? PyUnicode_AsUTF8AndSize(value, &size) : nullptr;
    if (!data) {
        PyErr_Clear();
        item.state = host::TextItem::NotText;
        return item;
    }
    item.state = host::TextItem::Text;
    item.text.assign(data, static_cast<std::size_t>(size));
    return item;
}

// Called with the GIL held; the record is the dict read_record kept, so css, js, generate and
// html_template are read straight from it, the last two only for presence, not for their kind.
host::RecordInfo record_info(const RecordData& data) {
    host::RecordInfo info;
    info.btype = data.btype;
    info.cat = data.def.cat;
    info.label = data.def.label;
    for (const PropDef& p : data.def.props) info.props.push_back({p.key, p.label, p.kind});
    for (const SlotDef& s : data.def.slots) info.slots.push_back({{s.name, s.label}, s.allowed});
    for (const auto& [key, value] : data.defaults) info.defaults.emplace_back(key, value);
    const py::handle dict = data.record.get();
    info.css = text_item(dict, "css");
    info.js = text_item(dict, "js");
    info.has_generate = PyDict_GetItemString(dict.ptr(), "generate") != nullptr;
    info.has_template = PyDict_GetItemString(dict.ptr(), "html_template") != nullptr;
    return info;
}

// Closes the views of one hook call however it ends.
struct SessionGuard {
    std::shared_ptr<ViewSession> session;
    // Runs when the hook's lambda ends by return or by exception, so views the script keeps
    // afterwards find their session closed.
    ~SessionGuard() { session->open = false; }
};

}  // namespace

void HostServer::send(host::Writer& writer) {
    // Any failed write means the editor is gone; Hangup unwinds to serve, which ends with status
    // 0.
    if (!host::write_frame(fd_, writer.frame())) throw Hangup{};
}

std::string_view HostServer::await(host::Kind kind) {
    std::string_view body;
    // Called without a deadline, so the only other status is Closed; a frame of another kind is
    // the editor speaking out of turn.
    if (reader_.next(body) != host::ReadStatus::Frame) throw Hangup{};
    if (host::Reader(body).kind() != kind) throw Hangup{};
    return body;
}

PyRef& HostServer::record(std::uint32_t handle) {
    // A handle never given out is a protocol fault: ProtocolError is not caught in call or fill,
    // so serve returns 3.
    if (handle >= records_.size()) throw host::ProtocolError("unknown handle");
    return records_[handle];
}

host::NodeInfo HostServer::node(std::uint64_t id) {
    host::Writer ask(host::Kind::NodeRequest);
    ask.u64(id);
    send(ask);
    const std::string_view body = await(host::Kind::Node);
    host::Reader in(body);
    host::NodeInfo node = in.node();
    in.end();
    // The editor answers with another id when the node is not one of the current call's; that
    // becomes a runtime_error for the caller, not a Hangup.
    if (node.id != id) throw std::runtime_error("积木视图已失效：只能在 generate 调用期间读取");
    return node;
}

SlotIds HostServer::slots(std::uint64_t id, std::vector<host::NodeInfo>& nodes) {
    host::Writer ask(host::Kind::SlotsRequest);
    ask.u64(id);
    send(ask);
    const std::string_view body = await(host::Kind::Slots);
    host::Reader in(body);
    SlotIds out;
    // Each slot is a name and a count of nodes; every node is appended to `nodes` and its id to
    // that slot's list. E.g. two slots with one and zero nodes give [(a, [id]), (b, [])] and one
    // new entry in `nodes`.
    for (std::uint32_t i = 0, n = in.u32(); i < n; ++i) {
        std::string name = in.text();
        std::vector<std::uint64_t> ids;
        for (std::uint32_t j = 0, m = in.u32(); j < m; ++j) {
            nodes.push_back(in.node());
            ids.push_back(nodes.back().id);
        }
        out.emplace_back(std::move(name), std::move(ids));
    }
    in.end();
    return out;
}

void HostServer::load(host::Reader& in) {
    const std::string code = in.text();
    const std::string source = in.text();
    const double budget = in.f64();
    in.end();
    ScriptOutcome outcome;
    {
        // The GIL is held only while Python runs and is released before the reply is written.
        PythonLock gil;
        outcome = run_extension_script(code, source, budget);
    }
    host::Writer out(host::Kind::Loaded);
    out.u32(static_cast<std::uint32_t>(outcome.records.size()));
    for (RecordData& data : outcome.records) {
        host::RecordInfo info;
        {
            PythonLock gil;
            info = record_info(data);
        }
        // Handles are positions in records_, which only grows, so a handle stays valid for every
        // later call and fill; after a first load of 3 records, the next load's records start at
        // handle 3.
        info.handle = static_cast<std::uint32_t>(records_.size());
        records_.push_back(std::move(data.record));
        out.record(info);
    }
    // The failure and the failed btype follow the records, each as optional text.
    out.opt_text(outcome.failure).opt_text(outcome.failed_btype);
    send(out);
}

void HostServer::call(host::Reader& in) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0, n = in.u32(); i < n; ++i) names.push_back(in.text());
    // deadline is a point on the monotonic clock in seconds, shared by all hook calls; reported is
    // the budget named in timeout texts and handed to run_with_budget.
    const double deadline = in.f64();
    const double reported = in.f64();
    struct HookCall {
        std::uint32_t handle;
        int level;
        host::NodeInfo brick;
        std::uint64_t root;
    };
    // The whole frame is checked before the first hook runs.
    std::vector<HookCall> calls(in.u32());
    for (HookCall& c : calls) {
        c.handle = in.u32();
        c.level = static_cast<int>(in.u32());
        c.brick = in.node();
        c.root = in.u64();
    }
    in.end();

    // The GIL stays held for the whole loop, including the result writes and any round trips to
    // the editor made by views.
    PythonLock gil;
    const py::str generate_key("generate");
    for (HookCall& c : calls) {
        std::string text;
        std::optional<std::string> failure;
        try {
            const PyRef& dict = record(c.handle);
            // The calls share the run's deadline: each has what is left of it.
            const double left = deadline - host::monotonic_seconds();
            // A hook that would start with no time left fails at once with the timeout text,
            // without running.
            if (left <= 0) throw TovaniError(timeout_text(reported));
            run_with_budget(left, [&] {
                SessionGuard views{std::make_shared<ViewSession>(*this)};
                const std::uint64_t id = c.brick.id;
                // The brick sent with the call goes into the session up front, so the hook's first
                // reads of it need no round trip.
                views.session->nodes.emplace(id, std::move(c.brick));
                py::object hook = py::reinterpret_borrow<py::object>(dict.get())[generate_key];
                py::object brick_view = py::cast(BrickView(id, views.session));
                py::object app = py::cast(AppView(BrickView(c.root, views.session), names));
                py::object result = hook(brick_view, c.level, app);
                text = utf8_of_str(result, "generate 必须返回文本");
            }, reported);
        } catch (const TovaniError& e) {
            failure = e.what();
        }
        host::Writer out(host::Kind::Result);
        // One Result frame per hook: flag 1 with the failure text, or 0 with the hook's text.
        out.u8(failure ? 1 : 0).text(failure ? *failure : text);
        send(out);
        // The run ends at its first failure, as it did when each call came alone.
        if (failure) return;
    }
}

void HostServer::fill(host::Reader& in) {
    const std::uint32_t handle = in.u32();
    const host::Props props = in.props();
    in.end();
    std::optional<std::string> filled;
    {
        PythonLock gil;
        try {
            py::object tmpl = py::reinterpret_borrow<py::object>(record(handle).get())[py::str("html_template")];
            // A template that is not a str leaves filled empty, so the editor is sent none.
            if (PyUnicode_Check(tmpl.ptr())) {
                py::dict kwargs;
                // Each property becomes a keyword argument, so {name} in the template takes the
                // property named name; a placeholder with no property raises KeyError, which is
                // swallowed below and also yields none.
                for (const auto& [key, value] : props) kwargs[py::str(key)] = py::str(value);
                // str.format itself, so a str subclass cannot bring its own.
                py::object result = py::module_::import("builtins").attr("str").attr("format")(tmpl, **kwargs);
                filled = utf8_of_str(result, "");
            }
        } catch (py::error_already_set&) {
        } catch (const TovaniError&) {
        }
    }
    // Any Python error or TovaniError above leaves filled empty, and the editor is still answered,
    // with none.
    host::Writer out(host::Kind::Filled);
    out.opt_text(filled);
    send(out);
}

int HostServer::serve(bool files_fenced) {
    try {
        host::Writer ready(host::Kind::Ready);
        // Ready goes out once, before any request is read, and carries whether file access is
        // fenced.
        ready.u8(files_fenced ? 1 : 0);
        send(ready);
        std::string_view body;
        for (;;) {
            if (reader_.next(body) != host::ReadStatus::Frame) return 0;
            host::Reader in(body);
            switch (in.kind()) {
            case host::Kind::Load: load(in); break;
            case host::Kind::Call: call(in); break;
            case host::Kind::Fill: fill(in); break;
            // Node and Slots frames belong only inside a call's round trips; outside one they end
            // the host with 3, as any unknown kind does.
            default: return 3;
            }
        }
    } catch (const Hangup&) {
        return 0;
    } catch (const host::ProtocolError&) {
        return 3;
    }
}

}  // namespace tovani::python
