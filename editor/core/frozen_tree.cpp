#include "editor/core/frozen_tree.h"

namespace tovani {

BrickPtr freeze(Brick& live) {
    if (live.frozen) return live.frozen;
    BrickPtr copy = live.shallow_copy();
    auto into = copy->slots.begin();
    for (const auto& [name, children] : live.slots) {
        BrickList& frozen_children = (into++)->second;
        frozen_children.reserve(children.size());
        for (const BrickPtr& child : children) frozen_children.push_back(freeze(*child));
    }
    live.frozen = copy;
    return copy;
}

void forget_frozen(Brick* changed, BrickList* dropped) {
    // A brick without a frozen copy has ancestors without one: a change is
    // forgotten up to the root once, then costs nothing until the next freeze.
    for (Brick* b = changed; b && b->frozen; b = b->parent) {
        if (dropped)
            dropped->push_back(std::move(b->frozen));
        else
            b->frozen.reset();
    }
}

}  // namespace tovani
