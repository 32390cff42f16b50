/*
 * Works out the order in which the stage draws bricks, and steps through it one brick at a time.
 * drawn_slots and card_slots decide which slots a card exposes. first_child and place_of find a
 * brick's neighbours inside those slots, so next_drawn and previous_drawn move one step without
 * listing the tree. last_drawn descends to the deepest last brick, and stage_order lists the whole
 * order with an explicit stack. Every function only reads the catalogue and the bricks.
 */
#include "editor/core/stage_order.h"

#include "editor/core/catalogue.h"

namespace tovani {

std::vector<DrawnSlot> drawn_slots(const Catalogue& catalogue, const Brick& brick) {
    // The page's own card is never folded.
    if (brick.collapsed && brick.parent) return {};
    return card_slots(catalogue, brick);
}

// The names point into the catalogue's slot definitions or into the brick's own slots, so the
// result is valid only while those stay unchanged.
std::vector<DrawnSlot> card_slots(const Catalogue& catalogue, const Brick& brick) {
    std::vector<DrawnSlot> shown;
    if (const BlockDef* def = catalogue.find(brick.btype)) {
        shown.reserve(def->slots.size());
        for (const SlotDef& slot : def->slots) shown.push_back({&slot.name, brick.slot(slot.name)});
    } else {
        shown.reserve(brick.slots.size());
        for (const BrickSlot& slot : brick.slots) shown.push_back({&slot.name.str(), &slot.children});
    }
    return shown;
}

namespace {

const Brick* first_child(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick) {
    for (const DrawnSlot& slot : drawn_slots(catalogue, brick))
        if (slot.children && !slot.children->empty()) return &bricks.at(slot.children->front());
    return nullptr;
}

}  // namespace

const Brick& last_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick, Folds folds) {
    const Brick* at = &brick;
    for (;;) {
        const Brick* last = nullptr;
        // Each round takes the back of the last filled slot and descends into it. Example: body
        // holds a and b, b holds c, and c holds nothing: the walk goes page, b, c and returns c;
        // with Shut and b folded, it returns b.
        for (const DrawnSlot& slot : folds == Folds::Shut ? drawn_slots(catalogue, *at) : card_slots(catalogue, *at))
            if (slot.children && !slot.children->empty()) last = &bricks.at(slot.children->back());
        if (!last) return *at;
        at = last;
    }
}

namespace {

// The brick's place among its parent's drawn slots: which slot, which index.
struct Place {
    std::vector<DrawnSlot> slots;
    std::size_t slot = 0;
    std::size_t index = 0;
};

// Null for the page, and also when the parent is folded, since a folded card shows no slots.
std::optional<Place> place_of(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick) {
    const Brick* parent = bricks.parent_of(brick);
    if (!parent) return std::nullopt;
    const std::string& slot_name = bricks.parent_slot_name(brick);
    Place place{drawn_slots(catalogue, *parent)};
    for (std::size_t s = 0; s < place.slots.size(); ++s) {
        if (*place.slots[s].name != slot_name || !place.slots[s].children) continue;
        place.slot = s;
        place.index = bricks.index_in_parent(brick);
        return place;
    }
    return std::nullopt;  // in a slot the card does not show
}

}  // namespace

const Brick* next_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick) {
    if (const Brick* child = first_child(catalogue, bricks, brick)) return child;
    // Without children, climb: each level tries the next sibling in the same slot, then the first
    // brick of a later filled slot. Failing both, the parent's own place is tried next, and
    // reaching the page ends the order.
    for (const Brick* at = &brick; at->parent; at = bricks.parent_of(*at)) {
        const auto place = place_of(catalogue, bricks, *at);
        if (!place) return nullptr;
        const BrickIds& here = *place->slots[place->slot].children;
        if (place->index + 1 < here.size()) return &bricks.at(here[place->index + 1]);
        for (std::size_t s = place->slot + 1; s < place->slots.size(); ++s)
            if (const BrickIds* later = place->slots[s].children; later && !later->empty())
                return &bricks.at(later->front());
    }
    return nullptr;
}

const Brick* previous_drawn(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick) {
    const auto place = place_of(catalogue, bricks, brick);
    if (!place) return nullptr;
    const BrickIds& here = *place->slots[place->slot].children;
    // The previous sibling's deepest last brick, honouring folds, is what comes right before.
    if (place->index > 0) return &last_drawn(catalogue, bricks, bricks.at(here[place->index - 1]));
    for (std::size_t s = place->slot; s-- > 0;)
        if (const BrickIds* earlier = place->slots[s].children; earlier && !earlier->empty())
            return &last_drawn(catalogue, bricks, bricks.at(earlier->back()));
    return bricks.parent_of(brick);
}

std::vector<BrickId> stage_order(const Catalogue& catalogue, const BrickReader& bricks, const Brick& root) {
    std::vector<BrickId> order;
    std::vector<const Brick*> stack{&root};
    while (!stack.empty()) {
        const Brick* b = stack.back();
        stack.pop_back();
        order.push_back(b->id);
        const auto slots = drawn_slots(catalogue, *b);
        // Children are pushed in reverse, so the first child is popped first and each card comes
        // before its children. Example: slots A [x, y] and B [z] push z, y, x, and the order goes
        // root, x and its subtree, y, z.
        for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot)
            if (slot->children)
                for (auto child = slot->children->rbegin(); child != slot->children->rend(); ++child)
                    stack.push_back(&bricks.at(*child));
    }
    return order;
}

}  // namespace tovani
