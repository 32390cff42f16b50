#include "editor/views/stage_extents.h"

#include <algorithm>
#include <stdexcept>

#include "editor/core/stage_order.h"

namespace tovani {

StageExtents::Entry& StageExtents::entry(const Brick& brick) {
    if (const auto it = entries_.find(&brick); it != entries_.end() && it->second.parent == brick.parent)
        return it->second;
    Entry fresh;
    fresh.parent = brick.parent;
    fresh.shape = &measure_(brick);
    fresh.height = fresh.shape->height;
    fresh.width = fresh.shape->width;
    const auto slots = drawn_slots(catalogue_, brick);
    const bool any_children = std::any_of(slots.begin(), slots.end(), [](const DrawnSlot& slot) {
        return slot.children && !slot.children->empty();
    });
    if (any_children) fresh.runs.resize(slots.size());
    for (std::size_t s = 0; s < fresh.runs.size(); ++s) {
        SlotRun& run = fresh.runs[s];
        run.tops.push_back(0);
        if (slots[s].children) {
            run.tops.reserve(slots[s].children->size() + 1);
            for (const BrickPtr& child : *slots[s].children) {
                const Entry& measured = entry(*child);
                run.tops.push_back(run.tops.back() + measured.height);
                run.widest = std::max(run.widest, measured.width);
            }
        }
        fresh.height += run.height();
        if (run.count()) fresh.width = std::max(fresh.width, fresh.shape->child_sides + run.widest);
    }
    // Measuring the children may have grown the map: look the place up again.
    return entries_[&brick] = std::move(fresh);
}

const SlotRun& StageExtents::run_of(const Entry& entry, std::size_t slot) {
    static const SlotRun EMPTY{{0}, 0};
    if (entry.runs.empty()) {
        if (slot >= entry.shape->slot_tops.size()) throw std::out_of_range("no such slot");
        return EMPTY;
    }
    return entry.runs.at(slot);
}

qint64 StageExtents::slot_top(const Brick& brick, std::size_t slot) {
    const Entry& e = entry(brick);
    qint64 top = e.shape->slot_tops.at(slot);
    for (std::size_t s = 0; s < slot && s < e.runs.size(); ++s) top += e.runs[s].height();
    return top;
}

qint64 StageExtents::top_of(const Brick& brick) {
    qint64 top = 0;
    for (const Brick* at = &brick; at->parent; at = at->parent) {
        const auto slots = drawn_slots(catalogue_, *at->parent);
        std::size_t s = 0;
        while (s < slots.size() && *slots[s].name != at->parent_slot.value_or(std::string())) ++s;
        if (s == slots.size()) return top;  // not drawn
        top += slot_top(*at->parent, s) + run(*at->parent, s).tops.at(at->index_in_parent());
    }
    return top;
}

void StageExtents::changed(const Brick* parent) {
    for (const Brick* at = parent; at; at = at->parent) entries_.erase(at);
}

void StageExtents::forget(const Brick& brick) {
    std::vector<const Brick*> stack{&brick};
    while (!stack.empty()) {
        const Brick* at = stack.back();
        stack.pop_back();
        entries_.erase(at);
        for (const auto& [name, children] : at->slots)
            for (const BrickPtr& child : children) stack.push_back(child.get());
    }
}

}  // namespace tovani
