/*
 * Serves an extension record kept as a Python dict, whose keys are read under the GIL on each
 * call. generate calls the record's generate callable within the hook budget. It hands that
 * callable views of the brick and of the page's top brick, and closes them when the call ends.
 * fill_template formats the html_template string with the brick's props and gives nullopt when
 * anything fails.
 */
#include "editor/extensions/py_extension_record.h"

#include <pybind11/pybind11.h>

#include "editor/core/errors.h"
#include "editor/extensions/brick_view.h"
#include "editor/extensions/python_runtime.h"
#include "editor/extensions/run_budget.h"

namespace tovani::python {
namespace py = pybind11;

namespace {

// Follows parent links up to the root brick, which backs the app view.
const Brick& top_of(const Brick& brick) {
    const Brick* top = &brick;
    while (top->parent) top = top->parent;
    return *top;
}

// Closes the views of one hook call however it ends.
struct SessionGuard {
    // Every view made during one hook call holds this one session, so clearing open in the
    // destructor reaches them all, including views the hook kept.
    std::shared_ptr<ViewSession> session = std::make_shared<ViewSession>();
    ~SessionGuard() { session->open = false; }
};

}  // namespace

PyExtensionRecord::PyExtensionRecord(std::string btype, PyRef record, const Catalogue* catalogue,
                                     double hook_budget_seconds)
    : btype_(std::move(btype)), record_(std::move(record)), catalogue_(catalogue), hook_budget_seconds_(hook_budget_seconds) {}

bool PyExtensionRecord::has(const char* key) const {
    PythonLock gil;
    // PyDict_GetItemString returns a borrowed reference or null without raising, so presence is
    // tested without taking ownership.
    return PyDict_GetItemString(record_.get().ptr(), key) != nullptr;
}

std::optional<std::string> PyExtensionRecord::text_item(const char* key) const {
    PythonLock gil;
    PyObject* value = PyDict_GetItemString(record_.get().ptr(), key);
    if (!value) return std::nullopt;
    // A present value that is not a str throws with the btype and key; an empty str counts as
    // absent.
    std::string text = utf8_of_str(value, "扩展积木 " + btype_ + " 的 " + key + " 不是文本");
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> PyExtensionRecord::css() const { return text_item("css"); }
std::optional<std::string> PyExtensionRecord::js() const { return text_item("js"); }
bool PyExtensionRecord::has_generate() const { return has("generate"); }
bool PyExtensionRecord::has_html_template() const { return has("html_template"); }

std::string PyExtensionRecord::generate(const Brick& brick, int level) const {
    const HookAllowance allowance = next_hook_allowance(hook_budget_seconds_);
    PythonLock gil;
    std::string text;
    // The generator names the brick in front of the failure.
    run_with_budget(allowance.seconds, [&] {
        // Declared inside the budgeted lambda, so the views close whether the hook returns or
        // throws.
        SessionGuard views;
        py::object hook = py::reinterpret_borrow<py::object>(record_.get())[py::str("generate")];
        std::vector<std::string> names = catalogue_ ? catalogue_->extension_records().keys() : std::vector<std::string>{};
        py::object brick_view = py::cast(BrickView(&brick, views.session));
        py::object app = py::cast(AppView(BrickView(&top_of(brick), views.session), std::move(names)));
        // The hook is called as generate(brick, level, app); a result that is not a str makes
        // utf8_of_str throw with the message above.
        py::object result = hook(brick_view, level, app);
        text = utf8_of_str(result, "generate 必须返回文本");
    }, allowance.reported);
    return text;
}

std::optional<std::string> PyExtensionRecord::fill_template(const Brick& brick) const {
    PythonLock gil;
    try {
        py::object tmpl = py::reinterpret_borrow<py::object>(record_.get())[py::str("html_template")];
        // A template that is not a str, such as a number, gives no fill rather than an error.
        if (!PyUnicode_Check(tmpl.ptr())) return std::nullopt;
        py::dict props;
        // Each prop becomes a str keyword argument, so a field {title} takes the brick's title
        // prop; a field that names no prop raises KeyError, which is caught below.
        for (const auto& [key, value] : brick.props) props[py::str(key)] = py::str(value);
        // str.format itself, so a str subclass cannot bring its own.
        py::object filled = py::module_::import("builtins").attr("str").attr("format")(tmpl, **props);
        return utf8_of_str(filled, "");
    } catch (py::error_already_set&) {
        return std::nullopt;
    } catch (const TovaniError&) {
        return std::nullopt;
    }
}

}  // namespace tovani::python
