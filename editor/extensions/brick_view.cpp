/*
 * Exposes brick views to Python that read the editor's live Brick tree directly through raw
 * pointers, with no copying or caching. Each view pairs a brick pointer with a session shared by
 * all views of one call. brick() checks the session's open flag before it dereferences, so every
 * accessor fails with RuntimeError once the session is closed. Parents and children are wrapped in
 * new views on the same session.
 */
#include "editor/extensions/brick_view.h"

#include <stdexcept>

#include <pybind11/stl.h>

namespace tovani::python {
namespace py = pybind11;

namespace {

void check_open(const ViewSession& session) {
    if (!session.open) throw std::runtime_error("积木视图已失效：只能在 generate 调用期间读取");
}

// A null parent pointer becomes None; otherwise the parent gets a new view on the caller's
// session.
py::object view_or_none(const Brick* brick, const std::shared_ptr<const ViewSession>& session) {
    if (!brick) return py::none();
    return py::cast(BrickView(brick, session));
}

py::dict props_of(const BrickView& view) {
    py::dict out;
    for (const auto& [key, value] : view.brick().props) out[py::str(key)] = py::str(value);
    return out;
}

py::dict slots_of(const BrickView& view) {
    py::dict out;
    for (const auto& [name, children] : view.brick().slots) {
        py::list list;
        // The view borrows the raw pointer from child.get() and shares the caller's session, so
        // closing that session invalidates it too.
        for (const auto& child : children) list.append(py::cast(BrickView(child.get(), view.session())));
        out[py::str(name)] = list;
    }
    return out;
}

py::object parent_slot_of(const BrickView& view) {
    const auto& slot = view.brick().parent_slot;
    return slot ? py::object(py::str(*slot)) : py::object(py::none());
}

}  // namespace

const Brick& BrickView::brick() const {
    check_open(*session_);
    return *brick_;
}

const BrickView& AppView::root() const {
    check_open(*root_.session());
    return root_;
}

void define_view_types(py::module_& m) {
    py::class_<BrickView>(m, "Brick")
        .def_property_readonly("btype", [](const BrickView& v) { return v.brick().btype; })
        .def_property_readonly("props", &props_of)
        .def_property_readonly("slots", &slots_of)
        .def_property_readonly("parent", [](const BrickView& v) { return view_or_none(v.brick().parent, v.session()); })
        .def_property_readonly("parent_slot", &parent_slot_of)
        .def("__eq__", [](const BrickView& a, py::object b) {
            // Identity is the Brick's address, so two views of one brick compare equal; both sides
            // go through brick(), so a closed session on either side raises.
            return py::isinstance<BrickView>(b) && &a.brick() == &b.cast<const BrickView&>().brick();
        })
        .def("__hash__", [](const BrickView& v) { return std::hash<const Brick*>()(&v.brick()); })
        .def("__repr__", [](const BrickView& v) { return "<积木 " + v.brick().btype + ">"; });

    py::class_<AppView>(m, "App")
        .def_property_readonly("root", [](const AppView& a) { return BrickView(a.root()); })
        .def_property_readonly("extensions", [](const AppView& a) { return py::cast(a.extensions()); })
        .def("__repr__", [](const AppView&) { return std::string("<Tovani>"); });
}

}  // namespace tovani::python
