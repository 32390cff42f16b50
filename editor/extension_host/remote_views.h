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
// The tree lives in the editor. The call brings the brick itself; the rest
// is asked for when a hook first reads it, and kept for the rest of the
// call. Every view of one call shares a session that is closed when the call
// returns, and a kept view then raises RuntimeError. Nothing can be written
// through them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "editor/extension_host/protocol.h"

namespace tovani::python {

using SlotIds = std::vector<std::pair<std::string, std::vector<std::uint64_t>>>;

// Where the views ask for the parts of the tree they do not have yet.
class TreeSource {
public:
    virtual ~TreeSource() = default;
    virtual host::NodeInfo node(std::uint64_t id) = 0;
    // The slots of `id` with the child ids; the children's nodes go to `nodes`.
    virtual SlotIds slots(std::uint64_t id, std::vector<host::NodeInfo>& nodes) = 0;
};

struct ViewSession {
    explicit ViewSession(TreeSource& source) : source(&source) {}
    bool open = true;
    TreeSource* source;
    std::unordered_map<std::uint64_t, host::NodeInfo> nodes;
    std::unordered_map<std::uint64_t, SlotIds> slots;

    const host::NodeInfo& node(std::uint64_t id);
    const SlotIds& slots_of(std::uint64_t id);
};

class BrickView {
public:
    BrickView(std::uint64_t id, std::shared_ptr<ViewSession> session) : id_(id), session_(std::move(session)) {}

    std::uint64_t id() const { return id_; }
    // The brick's node; RuntimeError once the call is over.
    const host::NodeInfo& node() const;
    ViewSession& session() const;
    const std::shared_ptr<ViewSession>& shared_session() const { return session_; }

private:
    std::uint64_t id_;
    std::shared_ptr<ViewSession> session_;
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

// Declares the view classes in the host's internal module.
void define_view_types(pybind11::module_& m);

// The internal module's name; importing it makes the classes known.
inline constexpr const char* VIEW_MODULE = "_tovani_views";

}  // namespace tovani::python
