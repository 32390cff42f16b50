/*
 * Exposes brick views to Python that fetch tree nodes lazily from a TreeSource and cache them in a
 * ViewSession shared by all views of one call. Every accessor goes through BrickView::node() or
 * session(), which first checks that the session is still open, so a view kept past its call
 * raises RuntimeError. Reading a brick's slots also puts the children's nodes into the cache, so
 * reading a child afterwards asks the source for nothing more. A view holds only an id and the
 * shared session, and equality and hashing go by the id.
 */
#include "editor/extension_host/remote_views.h"

#include <stdexcept>

#include <pybind11/stl.h>

namespace tovani::python {
namespace py = pybind11;

namespace {

// pybind11 turns the std::runtime_error into a Python RuntimeError.
void check_open(const ViewSession& session) {
    if (!session.open) throw std::runtime_error("积木视图已失效：只能在 generate 调用期间读取");
}

py::dict props_of(const BrickView& view) {
    py::dict out;
    for (const auto& [key, value] : view.node().props) out[py::str(key)] = py::str(value);
    return out;
}

py::dict slots_of(const BrickView& view) {
    view.node();  // checks the session
    py::dict out;
    for (const auto& [name, children] : view.session().slots_of(view.id())) {
        py::list list;
        // Each child view shares this call's session, so closing it invalidates the children's
        // views as well.
        for (std::uint64_t child : children) list.append(py::cast(BrickView(child, view.shared_session())));
        out[py::str(name)] = list;
    }
    return out;
}

py::object parent_of(const BrickView& view) {
    const std::uint64_t parent = view.node().parent;
    // Id 0 stands for no parent, so a top brick yields None.
    if (parent == 0) return py::none();
    return py::cast(BrickView(parent, view.shared_session()));
}

py::object parent_slot_of(const BrickView& view) {
    const auto& slot = view.node().parent_slot;
    return slot ? py::object(py::str(*slot)) : py::object(py::none());
}

}  // namespace

const host::NodeInfo& ViewSession::node(std::uint64_t id) {
    auto it = nodes.find(id);
    // On a miss the source is asked once and later reads reuse the node; the returned reference
    // stays valid because unordered_map elements do not move on rehash.
    if (it == nodes.end()) it = nodes.emplace(id, source->node(id)).first;
    return it->second;
}

const SlotIds& ViewSession::slots_of(std::uint64_t id) {
    auto it = slots.find(id);
    if (it == slots.end()) {
        std::vector<host::NodeInfo> children;
        SlotIds ids = source->slots(id, children);
        // try_emplace leaves a node that is already cached in place, and only moves a child in
        // when its id is new.
        for (host::NodeInfo& child : children) nodes.try_emplace(child.id, std::move(child));
        it = slots.emplace(id, std::move(ids)).first;
    }
    return it->second;
}

const host::NodeInfo& BrickView::node() const {
    check_open(*session_);
    return session_->node(id_);
}

ViewSession& BrickView::session() const {
    check_open(*session_);
    return *session_;
}

const BrickView& AppView::root() const {
    check_open(root_.session());
    return root_;
}

void define_view_types(py::module_& m) {
    py::class_<BrickView>(m, "Brick")
        .def_property_readonly("btype", [](const BrickView& v) { return v.node().btype; })
        .def_property_readonly("props", &props_of)
        .def_property_readonly("slots", &slots_of)
        .def_property_readonly("parent", &parent_of)
        .def_property_readonly("parent_slot", &parent_slot_of)
        .def("__eq__", [](const BrickView& a, py::object b) {
            // Called only for its open check, so a kept view raises instead of comparing ids after
            // the call.
            a.node();
            return py::isinstance<BrickView>(b) && a.id() == b.cast<const BrickView&>().id();
        })
        .def("__hash__", [](const BrickView& v) {
            // Same check as in __eq__: hashing a view from a closed session raises.
            v.node();
            return std::hash<std::uint64_t>()(v.id());
        })
        .def("__repr__", [](const BrickView& v) { return "<积木 " + v.node().btype + ">"; });

    // With pybind11/stl, extensions is copied into a fresh Python list on each read.
    py::class_<AppView>(m, "App")
        .def_property_readonly("root", [](const AppView& a) { return BrickView(a.root()); })
        .def_property_readonly("extensions", [](const AppView& a) { return py::cast(a.extensions()); })
        .def("__repr__", [](const AppView&) { return std::string("<Tovani>"); });
}

}  // namespace tovani::python
