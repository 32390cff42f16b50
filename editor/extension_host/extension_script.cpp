/*
 * Runs one extension script and turns what its register() returns into catalogue data.
 * run_extension_script checks that the code is UTF-8, then compiles and executes it in a fresh
 * namespace under run_with_budget, calls register(), snapshots the returned list and hands each
 * item to read_record. read_record takes btype first, then the optional cat, label, props, slots
 * and defaults through the small readers here, each of which throws TovaniError with a message
 * naming the record's btype. Records read before the first failure stay in the outcome, along with
 * the failure text and, when it could be read, the failing btype.
 */
#include "editor/extension_host/extension_script.h"

#include <pybind11/pybind11.h>

#include "editor/core/errors.h"
#include "editor/core/unicode.h"
#include "editor/extension_host/python_runtime.h"
#include "editor/extension_host/budget_watch.h"

namespace tovani::python {
namespace py = pybind11;

namespace {

// Value of `key` in a dict, or nullptr; runs no script code.
PyObject* item_of(py::handle dict, const char* key) {
    PyObject* value = PyDict_GetItemString(dict.ptr(), key);
    return value;
}

// utf8_of_str gets a message naming both the btype and the key, so a label given as a number is
// reported against its own record.
std::string text_field(py::handle value, const std::string& btype, const char* key) {
    return utf8_of_str(value, "扩展积木 " + btype + " 的 " + key + " 必须是文本");
}

// A list or tuple of items; a plain text is refused, as it would be read
// letter by letter.
std::vector<py::object> sequence_items(py::handle value, const std::string& error) {
    // str and bytes are tested first because both pass PySequence_Check; anything else that is not
    // a sequence is refused with the caller's message.
    if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || !PySequence_Check(value.ptr()))
        throw TovaniError(error);
    std::vector<py::object> items;
    // Borrowed handles become owned objects, so the items outlive the iteration over the sequence.
    for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) items.push_back(py::reinterpret_borrow<py::object>(item));
    return items;
}

// Each entry must be a three-item sequence of texts, e.g. [("size", "Size", "int")]; a two-item
// entry or a bare string entry fails with the same message.
std::vector<PropDef> read_props(py::handle value, const std::string& btype) {
    const std::string error = "扩展积木 " + btype + " 的 props 格式不对：应为 (键, 名称, 类型) 三项组成的列表";
    std::vector<PropDef> props;
    for (const py::object& item : sequence_items(value, error)) {
        const auto parts = sequence_items(item, error);
        if (parts.size() != 3) throw TovaniError(error);
        props.push_back(PropDef{utf8_of_str(parts[0], error), utf8_of_str(parts[1], error), utf8_of_str(parts[2], error)});
    }
    return props;
}

std::vector<SlotDef> read_slots(py::handle value, const std::string& btype) {
    const std::string error = "扩展积木 " + btype + " 的 slots 格式不对：应为 (名称, 标签, 允许的分类列表) 三项组成的列表";
    std::vector<SlotDef> slots;
    for (const py::object& item : sequence_items(value, error)) {
        const auto parts = sequence_items(item, error);
        if (parts.size() != 3) throw TovaniError(error);
        // The third part is itself a sequence of category texts, read one by one into `allowed`.
        SlotDef slot{utf8_of_str(parts[0], error), utf8_of_str(parts[1], error), {}};
        for (const py::object& cat : sequence_items(parts[2], error)) slot.allowed.push_back(utf8_of_str(cat, error));
        slots.push_back(std::move(slot));
    }
    return slots;
}

std::map<std::string, std::string> read_defaults(py::handle value, const std::string& btype) {
    const std::string error = "扩展积木 " + btype + " 的 defaults 格式不对：应为 属性键 → 文本 的字典";
    // Only a real dict is accepted; other mappings fail here and are not converted.
    if (!PyDict_Check(value.ptr())) throw TovaniError(error);
    std::map<std::string, std::string> defaults;
    for (auto [key, text] : py::reinterpret_borrow<py::dict>(value))
        defaults[utf8_of_str(key, error)] = utf8_of_str(text, error);
    return defaults;
}

}  // namespace

RecordData read_record(py::handle item, std::optional<std::string>& btype_seen) {
    // The interpreter's own failure for anything that is not a mapping or
    // lacks the key ("KeyError: 'btype'").
    py::object btype_value = py::reinterpret_borrow<py::object>(item)[py::str("btype")];
    const std::string btype = utf8_of_str(btype_value, "扩展积木的 btype 必须是文本");
    // Set as soon as btype is known and before any other field is read, so a failure later in this
    // record can still be attributed to it.
    btype_seen = btype;

    // Other mappings are copied once, so that later reads run no script code.
    py::object record = PyDict_Check(item.ptr()) ? py::reinterpret_borrow<py::object>(item)
                                                   : py::object(py::dict(py::reinterpret_borrow<py::object>(item)));

    RecordData entry;
    entry.btype = btype;
    // cat and label fall back to EXTENSION_CAT and the btype when the record lacks them; props,
    // slots and defaults stay empty.
    entry.def.cat = EXTENSION_CAT;
    if (PyObject* v = item_of(record, "cat")) entry.def.cat = text_field(v, btype, "cat");
    entry.def.label = btype;
    if (PyObject* v = item_of(record, "label")) entry.def.label = text_field(v, btype, "label");
    if (PyObject* v = item_of(record, "props")) entry.def.props = read_props(v, btype);
    if (PyObject* v = item_of(record, "slots")) entry.def.slots = read_slots(v, btype);
    if (PyObject* v = item_of(record, "defaults")) entry.defaults = read_defaults(v, btype);
    // The dict or its copy is what is kept, so a non-dict mapping is never consulted again after
    // this point.
    entry.record = PyRef(record);
    return entry;
}

ScriptOutcome run_extension_script(const std::string& code, const std::string& source, double budget_seconds) {
    ScriptOutcome outcome;
    // Invalid UTF-8 is reported without entering the interpreter or the budget.
    if (!unicode::is_valid_utf8(code)) {
        outcome.failure = "扩展文件不是有效的 UTF-8 文本";
        return outcome;
    }
    // An empty source name falls back to DEFAULT_SOURCE, the file name that compile() attaches to
    // the code.
    const std::string name = source.empty() ? DEFAULT_SOURCE : source;
    try {
        run_with_budget(budget_seconds, [&] {
            py::module_ builtins = py::module_::import("builtins");
            // One dict as globals and locals, so the script's functions see its top-level names.
            py::dict ns;
            ns["__builtins__"] = builtins;
            ns["__name__"] = py::str("tovani_extension");
            // Flags 0 with dont_inherit true, so the compile does not pick up compiler flags in
            // effect in the host's own code.
            py::object compiled = builtins.attr("compile")(py::str(code), py::str(name), py::str("exec"), 0, true);
            builtins.attr("exec")(compiled, ns, ns);
            // register must be a top-level name once the script's body has run; calling it is the
            // second place script code runs, still inside the budget.
            if (!ns.contains("register")) throw TovaniError("扩展文件必须定义 register() 函数");
            py::object result = ns["register"]();
            // Only a list or list subclass passes; a tuple is refused.
            if (!PyList_Check(result.ptr())) throw TovaniError("register() 必须返回列表");
            // A snapshot: the list may be changed later by the script's own code.
            std::vector<py::object> items;
            for (py::handle item : py::reinterpret_borrow<py::list>(result)) items.push_back(py::reinterpret_borrow<py::object>(item));
            for (const py::object& item : items) {
                // Cleared before each record so a failure reports only the btype of the record
                // that failed; if that record has no readable btype, none is reported.
                outcome.failed_btype.reset();
                outcome.records.push_back(read_record(item, outcome.failed_btype));
            }
            // After the last record succeeds nothing failed, so no btype is left behind.
            outcome.failed_btype.reset();
        });
    } catch (const TovaniError& e) {
        // The records read so far stay in the outcome alongside the failure text.
        outcome.failure = e.what();
    }
    return outcome;
}

}  // namespace tovani::python
