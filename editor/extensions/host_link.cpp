#include "editor/extensions/host_link.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "editor/core/errors.h"
#include "editor/extensions/host_answers.h"
#include "editor/extensions/host_link_detail.h"

namespace tovani {

using namespace host_link;

std::string crash_text(const std::string& name) { return "扩展 " + name + " 崩溃了，已停止"; }

std::string reload_failure_text(const std::string& name, const std::string& reason) {
    return "扩展 " + name + " 无法重新加载，已停止：" + reason;
}

std::string default_host_program() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "tovani-extension-host";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return TOVANI_EXTENSION_HOST_BUILT;
}

HostLink::HostLink(std::string program, std::vector<std::string> args) : process_(std::move(program), std::move(args)) {}

HostLink::~HostLink() {
    {
        std::lock_guard book(book_);
        closing_ = true;
    }
    wake_.notify_all();
    process_.kill();
    if (restarter_.joinable()) restarter_.join();
    std::lock_guard io(io_);
    process_.end();
}

std::optional<bool> HostLink::files_fenced() const {
    std::lock_guard book(book_);
    return files_fenced_;
}

void HostLink::on_log(std::function<void(std::string_view)> sink) { process_.on_log(std::move(sink)); }

bool HostLink::start_host(HostDeadline deadline) {
    {
        std::lock_guard book(book_);
        handles_.clear();  // they were the last host's
    }
    const std::optional<bool> fenced = process_.start(deadline);
    if (!fenced) return false;
    std::lock_guard book(book_);
    files_fenced_ = *fenced;
    return true;
}

void HostLink::fail_host() {
    process_.end();
    request_restart();
}

// ---- The request sequence -------------------------------------------------------

// One request's turn with the host, the sequence every request follows. It
// waits until no restart is pending and for the host to be free, both
// within the request's deadline, and keeps the host to itself until it
// ends. A host that does not answer in time, hangs up or answers out of
// turn is ended, a new one is asked for, and the request fails with the
// timeout text or the crash text of the script it names.
class HostLink::Request {
public:
    Request(HostLink& link, HostDeadline deadline, std::string timeout, const std::string& crash_name)
        : link_(link), io_(link.io_, std::defer_lock), deadline_(deadline), timeout_(std::move(timeout)),
          crash_name_(&crash_name) {
        if (!link_.wait_ready(deadline_)) throw TovaniError(timeout_);
        if (!io_.try_lock_until(as_time_point(deadline_))) throw TovaniError(timeout_);
    }

    HostDeadline deadline() const { return deadline_; }
    // The script a crash names from here on.
    void names(const std::string& crash_name) { crash_name_ = &crash_name; }

    void send(const std::string& frame) {
        if (!link_.process_.send(frame)) fail(crash_text(*crash_name_));
    }
    // The next frame, by the request's deadline unless another is given.
    host::Reader receive() { return receive(deadline_); }
    host::Reader receive(HostDeadline by) {
        std::string_view body;
        switch (link_.process_.read(body, by)) {
        case host::ReadStatus::TimedOut: fail(timeout_);
        case host::ReadStatus::Closed: fail(crash_text(*crash_name_));
        case host::ReadStatus::Frame: break;
        }
        return host::Reader(body);
    }
    // An answer the host should not have given (a broken frame included).
    [[noreturn]] void fail_as_crash() { fail(crash_text(*crash_name_)); }

private:
    [[noreturn]] void fail(const std::string& text) {
        link_.fail_host();
        throw TovaniError(text);
    }

    HostLink& link_;
    std::unique_lock<std::timed_mutex> io_;
    const HostDeadline deadline_;
    const std::string timeout_;
    const std::string* crash_name_;
};

template <class Talk>
auto HostLink::request(HostDeadline deadline, std::string timeout, const std::string& crash_name, Talk&& talk) {
    Request turn(*this, deadline, std::move(timeout), crash_name);
    try {
        return talk(turn);
    } catch (const host::ProtocolError&) {
        turn.fail_as_crash();
    }
}

// ---- Requests -------------------------------------------------------------------

HostLoad HostLink::load(const std::string& code, const std::string& source, double budget_seconds) {
    const std::string name = script_name(source);
    return request(deadline_after(budget_seconds + kGraceSeconds), load_timeout_text(budget_seconds), name,
                   [&](Request& turn) {
        {
            std::lock_guard book(book_);
            replay_budget_ = budget_seconds;
        }
        if (!process_.running() && !start_host(std::max(turn.deadline(), deadline_after(kStartSeconds))))
            throw TovaniError("扩展程序无法启动：" + process_.program());
        turn.send(load_frame(code, source, budget_seconds));
        // The host's budget starts now: a host that was slow to start (a busy
        // machine, a cold disk) must not take the script's time.
        host::Reader in = turn.receive(deadline_after(budget_seconds + kGraceSeconds));
        HostLoad load = read_loaded(in);
        std::lock_guard book(book_);
        load.script = next_script_++;
        pending_[load.script] = Script{code, source, {}};
        for (const host::RecordInfo& record : load.records) pending_handles_[load.script][record.btype] = record.handle;
        return load;
    });
}

void HostLink::adopt(std::uint64_t script, const std::vector<std::string>& btypes) {
    std::lock_guard book(book_);
    auto pending = pending_.extract(script);
    auto handles = pending_handles_.extract(script);
    if (pending.empty() || btypes.empty()) return;
    Script& kept = scripts_[script] = std::move(pending.mapped());
    for (const std::string& btype : btypes) {
        kept.btypes.push_back(btype);
        script_of_[btype] = script;
        if (!handles.empty())
            if (auto it = handles.mapped().find(btype); it != handles.mapped().end()) handles_[btype] = it->second;
    }
}

void HostLink::forget_type(const std::string& btype) {
    {
        std::lock_guard book(book_);
        auto owner = script_of_.find(btype);
        if (owner == script_of_.end()) return;
        const std::uint64_t script = owner->second;
        script_of_.erase(owner);
        handles_.erase(btype);
        auto it = scripts_.find(script);
        if (it == scripts_.end()) return;
        std::erase(it->second.btypes, btype);
        if (!it->second.btypes.empty()) return;
        scripts_.erase(it);
    }
    // Whatever the script started (threads, open files) ends with the host.
    process_.kill();
    request_restart();
}

std::string HostLink::generate(const std::string& btype, const BrickReader& bricks, const Brick& brick, int level,
                               const std::vector<std::string>& extensions, HookAllowance allowance) {
    std::vector<std::string> texts;
    generate_all({HookCall{&btype, &bricks, &brick, level}}, extensions, allowance, texts);
    return std::move(texts.front());
}

void HostLink::generate_all(const std::vector<HookCall>& calls, const std::vector<std::string>& extensions,
                            HookAllowance allowance, std::vector<std::string>& texts) {
    if (calls.empty()) return;
    request(deadline_after(allowance.seconds + kGraceSeconds), timeout_text(allowance.reported), *calls.front().btype,
            [&](Request& turn) {
        // The calls up to the first type the running host does not know go
        // out; that one fails in its turn, after them.
        std::vector<std::uint32_t> handles;
        {
            std::lock_guard book(book_);
            for (const HookCall& call : calls) {
                auto it = handles_.find(*call.btype);
                if (it == handles_.end() || !process_.running()) break;
                handles.push_back(it->second);
            }
        }
        const std::size_t sent = handles.size();
        if (sent > 0) {
            host::Writer ask(host::Kind::Call);
            ask.u32(static_cast<std::uint32_t>(extensions.size()));
            for (const std::string& name : extensions) ask.text(name);
            ask.f64(host::monotonic_seconds() + allowance.seconds).f64(allowance.reported);
            ask.u32(static_cast<std::uint32_t>(sent));
            for (std::size_t i = 0; i < sent; ++i) {
                const BrickReader& bricks = *calls[i].bricks;
                const Brick& brick = *calls[i].brick;
                ask.u32(handles[i]).u32(static_cast<std::uint32_t>(calls[i].level));
                write_node(ask, bricks, brick).u64(bricks.top_of(brick).id.value());
            }
            turn.send(ask.frame());
            read_results(turn, calls, sent, texts);
        }
        if (sent < calls.size()) throw TovaniError(crash_text(*calls[sent].btype));
    });
}

void HostLink::read_results(Request& turn, const std::vector<HookCall>& calls, std::size_t sent,
                            std::vector<std::string>& texts) {
    // The bricks the host may ask about during a call: those it has been told of.
    Issued issued;
    const auto issue_for = [&issued](const HookCall& call) {
        issued.clear();
        issued.insert(call.brick->id.value());
        issued.insert(call.bricks->top_of(*call.brick).id.value());
        if (call.brick->parent) issued.insert(call.brick->parent.value());
    };
    std::size_t current = 0;  // the call the host is running
    bool issued_current = false;
    while (current < sent) {
        turn.names(*calls[current].btype);
        host::Reader in = turn.receive();
        if (in.kind() == host::Kind::Result) {
            const bool failed = in.u8() != 0;
            std::string text = in.text();
            in.end();
            if (failed) throw TovaniError(text);
            texts.push_back(std::move(text));
            ++current;
            issued_current = false;
            continue;
        }
        // Most hooks ask for nothing: the set is made at the first question.
        if (!issued_current) {
            issue_for(calls[current]);
            issued_current = true;
        }
        switch (in.kind()) {
        case host::Kind::NodeRequest: answer_node(turn, in, *calls[current].bricks, issued); break;
        case host::Kind::SlotsRequest: answer_slots(turn, in, *calls[current].bricks, issued); break;
        default: throw host::ProtocolError("unexpected answer");
        }
    }
}

void HostLink::answer_node(Request& turn, host::Reader& in, const BrickReader& bricks, Issued& issued) {
    const std::uint64_t id = in.u64();
    in.end();
    turn.send(node_answer(bricks, issued, id));
}

void HostLink::answer_slots(Request& turn, host::Reader& in, const BrickReader& bricks, Issued& issued) {
    const std::uint64_t id = in.u64();
    in.end();
    turn.send(slots_answer(bricks, issued, id));
}

std::optional<std::string> HostLink::fill(const std::string& btype, const Brick& brick, double seconds) {
    // A template that cannot be filled, for whatever reason, is the
    // generator's to report.
    try {
        return request(deadline_after(seconds + kGraceSeconds), std::string(), btype,
                       [&](Request& turn) -> std::optional<std::string> {
            std::uint32_t handle = 0;
            {
                std::lock_guard book(book_);
                auto it = handles_.find(btype);
                if (it == handles_.end() || !process_.running()) return std::nullopt;
                handle = it->second;
            }
            host::Writer ask(host::Kind::Fill);
            ask.u32(handle).props(brick.props);
            turn.send(ask.frame());
            host::Reader in = turn.receive();
            if (in.kind() != host::Kind::Filled) throw host::ProtocolError("unexpected answer");
            std::optional<std::string> filled = in.opt_text();
            in.end();
            return filled;
        });
    } catch (const TovaniError&) {
        return std::nullopt;
    }
}

}  // namespace tovani
