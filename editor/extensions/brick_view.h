#pragma once
// What a `generate` hook sees: read-only views of the bricks and a small
// application object.
//
//   brick.btype        the type (text)
//   brick.props        a fresh dict copy of the properties
//   brick.slots        a fresh dict: slot name -> list of views of the children
//   brick.parent       a view of the parent brick, or None
//   brick.parent_slot  the slot name in the parent, or None
//   app.root           a view of the top of the tree the brick is in
//   app.extensions     the loaded block types, in load order (a list)
//
// Views point into the live tree without owning it, so they are only valid
// during the hook call that received them: every view of one call shares a
// session that is closed when the call returns, and a kept view then raises
// RuntimeError instead of reading freed memory. Nothing can be written
// through them.

#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "editor/core/brick.h"

namespace tovani::python {

struct ViewSession {
    bool open = true;
};

class BrickView {
public:
    BrickView(const Brick* brick, std::shared_ptr<const ViewSession> session)
        : brick_(brick), session_(std::move(session)) {}

    const Brick& brick() const;
    const std::shared_ptr<const ViewSession>& session() const { return session_; }

private:
    const Brick* brick_;
    std::shared_ptr<const ViewSession> session_;
};

class AppView {
public:
    AppView(BrickView root, std::vector<std::string> extensions)
        : root_(std::move(root)), extensions_(std::move(extensions)) {}
    const BrickView& root() const;
    const std::vector<std::string>& extensions() const { return extensions_; }

private:
    BrickView root_;
    std::vector<std::string> extensions_;
};

// Declares the view classes in the editor's internal module.
void define_view_types(pybind11::module_& m);

// The internal module's name; importing it makes the classes known.
inline constexpr const char* VIEW_MODULE = "_tovani_views";

}  // namespace tovani::python
