#include "editor/core/stage_order.h"

#include "editor/core/catalogue.h"

namespace tovani {

std::vector<DrawnSlot> drawn_slots(const Catalogue& catalogue, const Brick& brick) {
    std::vector<DrawnSlot> shown;
    if (const BlockDef* def = catalogue.find(brick.btype)) {
        shown.reserve(def->slots.size());
        for (const SlotDef& slot : def->slots) shown.push_back({&slot.name, brick.slot(slot.name)});
    } else {
        shown.reserve(brick.slots.size());
        for (const auto& [name, children] : brick.slots) shown.push_back({&name, &children});
    }
    return shown;
}

namespace {

Brick* first_child(const Catalogue& catalogue, const Brick& brick) {
    for (const DrawnSlot& slot : drawn_slots(catalogue, brick))
        if (slot.children && !slot.children->empty()) return slot.children->front().get();
    return nullptr;
}

}  // namespace

Brick* last_drawn(const Catalogue& catalogue, Brick& brick) {
    Brick* at = &brick;
    for (;;) {
        Brick* last = nullptr;
        for (const DrawnSlot& slot : drawn_slots(catalogue, *at))
            if (slot.children && !slot.children->empty()) last = slot.children->back().get();
        if (!last) return at;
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

std::optional<Place> place_of(const Catalogue& catalogue, const Brick& brick) {
    if (!brick.parent || !brick.parent_slot) return std::nullopt;
    Place place{drawn_slots(catalogue, *brick.parent)};
    for (std::size_t s = 0; s < place.slots.size(); ++s) {
        if (*place.slots[s].name != *brick.parent_slot || !place.slots[s].children) continue;
        place.slot = s;
        place.index = brick.index_in_parent();
        return place;
    }
    return std::nullopt;  // in a slot the card does not show
}

}  // namespace

Brick* next_drawn(const Catalogue& catalogue, const Brick& brick) {
    if (Brick* child = first_child(catalogue, brick)) return child;
    for (const Brick* at = &brick; at->parent; at = at->parent) {
        const auto place = place_of(catalogue, *at);
        if (!place) return nullptr;
        const BrickList& here = *place->slots[place->slot].children;
        if (place->index + 1 < here.size()) return here[place->index + 1].get();
        for (std::size_t s = place->slot + 1; s < place->slots.size(); ++s)
            if (const BrickList* later = place->slots[s].children; later && !later->empty())
                return later->front().get();
    }
    return nullptr;
}

Brick* previous_drawn(const Catalogue& catalogue, const Brick& brick) {
    const auto place = place_of(catalogue, brick);
    if (!place) return nullptr;
    const BrickList& here = *place->slots[place->slot].children;
    if (place->index > 0) return last_drawn(catalogue, *here[place->index - 1]);
    for (std::size_t s = place->slot; s-- > 0;)
        if (const BrickList* earlier = place->slots[s].children; earlier && !earlier->empty())
            return last_drawn(catalogue, *earlier->back());
    return brick.parent;
}

std::vector<Brick*> stage_order(const Catalogue& catalogue, Brick& root) {
    std::vector<Brick*> order;
    std::vector<Brick*> stack{&root};
    while (!stack.empty()) {
        Brick* b = stack.back();
        stack.pop_back();
        order.push_back(b);
        const auto slots = drawn_slots(catalogue, *b);
        for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot)
            if (slot->children)
                for (auto child = slot->children->rbegin(); child != slot->children->rend(); ++child)
                    stack.push_back(child->get());
    }
    return order;
}

}  // namespace tovani
