#pragma once
// Building a tree in a test the way the editor does: each brick is added
// into a slot and becomes the selection. Header only.

#include <string>

#include "editor/core/brick_tree.h"

namespace tovani::testing {

// Adds a `btype` brick to `slot` of `parent` and returns it.
inline BrickId put(BrickTree& tree, BrickId parent, const std::string& slot, const std::string& btype) {
    tree.apply(tree.plan_add_to_slot(parent, slot, btype));
    return tree.selected_id();
}

}  // namespace tovani::testing
