#pragma once
// The editor's answers to what the extension host asks during a hook call.
// The host names bricks by id, and hears about a brick only when it was
// told of it in this call (the brick, the top of its tree, its parent, and
// what earlier answers named) and the brick is still there. Any other id, a
// gone brick's included, gets the empty answer: never another brick.

#include <cstdint>
#include <set>
#include <string>

#include "editor/core/brick_store.h"
#include "editor/extension_host/protocol.h"

namespace tovani {

using IssuedIds = std::set<std::uint64_t>;

// A brick as the host sees it: its id, type, properties, slot and parent.
host::Writer& write_node(host::Writer& out, const BrickReader& bricks, const Brick& brick);

// The frame that answers "which brick is `id`?"; its parent becomes known.
std::string node_answer(const BrickReader& bricks, IssuedIds& issued, std::uint64_t id);
// The frame that answers "what is in the slots of `id`?"; the children become known.
std::string slots_answer(const BrickReader& bricks, IssuedIds& issued, std::uint64_t id);

}  // namespace tovani
