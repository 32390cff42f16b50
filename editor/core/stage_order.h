#pragma once
// The order in which the stage draws the bricks: depth first, a brick's
// card before those of its children, slots in the order the card shows
// them. A folded card shows none of its slots. A type the catalogue declares shows its declared slots (a slot a
// file left out shows empty); a type that left the catalogue shows the
// slots the brick holds.

#include <optional>
#include <string>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"

namespace tovani {

struct DrawnSlot {
    const std::string* name;   // the slot's name
    const BrickIds* children;  // null for a declared slot the brick lacks
};

// The slots the card of `brick` shows, in order; none while it is folded.
std::vector<DrawnSlot> drawn_slots(const Catalogue& catalogue, const Brick& brick);
// The slots of the card whether it is folded or not.
std::vector<DrawnSlot> card_slots(const Catalogue& catalogue, const Brick& brick);

// The brick drawn right after / before `brick` under `root`, or null at the
// ends. Cost: the depth times a scan of one slot, not the whole tree.
const Brick* next_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick);
const Brick* previous_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick);

// The brick drawn last under `root` (the root itself when it holds nothing):
// the last child of the last filled slot, all the way down; with `Open`, as
// if no card were folded (the last brick of the page, to be shown).
enum class Folds { Shut, Open };
const Brick& last_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& root,
                        Folds folds = Folds::Shut);

// Every brick under `root` (itself first) in drawing order.
std::vector<BrickId> stage_order(const Catalogue& catalogue, const BrickReader& bricks, const Brick& root);

}  // namespace tovani
