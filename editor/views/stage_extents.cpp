#include "editor/views/stage_extents.h"

#include <algorithm>
#include <stdexcept>

#include "editor/core/stage_order.h"

namespace tovani {

namespace {
bool has_children(const Brick& brick) {
    for (const auto& [name, children] : brick.slots)
        if (!children.empty()) return true;
    return false;
}

// Turns the `old_count` values from `at` into `new_count` values; those
// added are default ones, to be filled in.
template <class T>
void resize_middle(std::vector<T>& values, std::ptrdiff_t at, std::ptrdiff_t old_count, std::ptrdiff_t new_count) {
    if (new_count < old_count) values.erase(values.begin() + at + new_count, values.begin() + at + old_count);
    else values.insert(values.begin() + at + old_count, static_cast<std::size_t>(new_count - old_count), T{});
}
}  // namespace

const StageExtents::Entry& StageExtents::entry(const Brick& brick) {
    if (has_children(brick)) return parent_entry(brick);
    // An entry it kept from when it had children stays stale (the change
    // that emptied it marked it) until children come again.
    leaf_.shape = &measure_(brick);
    leaf_.height = leaf_.shape->height;
    leaf_.width = leaf_.shape->width;
    return leaf_;
}

StageExtents::Entry& StageExtents::parent_entry(const Brick& brick) {
    auto it = entries_.find(brick.id);
    if (it != entries_.end() && it->second.parent == brick.parent) {
        if (it->second.stale) measure_slots(it->second, brick);
        return it->second;
    }
    // Elements of the map keep their place when it grows: `e` stays valid
    // while the children are measured.
    Entry& e = it != entries_.end() ? it->second : entries_[brick.id];
    e = Entry{};
    e.parent = brick.parent;
    measure_slots(e, brick);
    return e;
}

void StageExtents::measure_slots(Entry& e, const Brick& brick) {
    // The shape first: it may differ now (a warning came or went).
    e.shape = &measure_(brick);
    e.height = e.shape->height;
    e.width = e.shape->width;
    const auto slots = drawn_slots(catalogue_, brick);
    const bool any_children = std::any_of(slots.begin(), slots.end(), [](const DrawnSlot& slot) {
        return slot.children && !slot.children->empty();
    });
    if (!any_children) e.runs.clear();
    else e.runs.resize(slots.size());
    const auto changed = [&e](BrickId child) {
        return std::find(e.changed.begin(), e.changed.end(), child) != e.changed.end();
    };
    for (std::size_t s = 0; s < e.runs.size(); ++s) {
        SlotRun& run = e.runs[s];
        static const BrickIds NONE;
        const BrickIds& now = slots[s].children ? *slots[s].children : NONE;
        if (run.tops.empty()) run.tops.push_back(0);
        // The children that are the same bricks, unchanged, at both ends keep
        // their measures; those in between are measured again.
        const std::size_t before = run.bricks.size();
        const std::size_t after = e.limits.empty() ? now.size() : std::min(now.size(), e.limits[s]);
        std::size_t head = 0;
        while (head < before && head < after && run.bricks[head] == now[head] && !changed(now[head]))
            ++head;
        std::size_t tail = 0;
        while (tail < before - head && tail < after - head && run.bricks[before - 1 - tail] == now[after - 1 - tail] &&
               !changed(now[after - 1 - tail]))
            ++tail;
        // The old middle makes room for the new one, measured in place (the
        // entries of the children are others than `e`: `run` stays put).
        const std::size_t count = after - tail - head;
        const qint64 old_end = run.tops[before - tail];
        const auto from = static_cast<std::ptrdiff_t>(head);
        const auto old_count = static_cast<std::ptrdiff_t>(before - tail - head);
        const auto new_count = static_cast<std::ptrdiff_t>(count);
        resize_middle(run.bricks, from, old_count, new_count);
        resize_middle(run.widths, from, old_count, new_count);
        resize_middle(run.tops, from + 1, old_count, new_count);
        qint64 top = run.tops[head];
        for (std::size_t i = head; i < after - tail; ++i) {
            const Entry& measured = entry(bricks_.at(now[i]));
            run.tops[i + 1] = top += measured.height;
            run.bricks[i] = now[i];
            run.widths[i] = measured.width;
        }
        if (const qint64 shift = top - old_end)
            for (auto at = run.tops.begin() + from + 1 + static_cast<std::ptrdiff_t>(count); at != run.tops.end(); ++at)
                *at += shift;
        run.widest = run.widths.empty() ? 0 : *std::max_element(run.widths.begin(), run.widths.end());
        e.height += run.height();
        if (run.count()) e.width = std::max(e.width, e.shape->child_sides + run.widest);
    }
    e.stale = false;
    e.changed.clear();
}

const SlotRun& StageExtents::run_of(const Entry& entry, std::size_t slot) {
    static const SlotRun EMPTY{{0}, {}, {}, 0};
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
    for (const Brick* at = &brick; at->parent; at = bricks_.parent_of(*at)) {
        const Brick& parent = bricks_.at(at->parent);
        const auto slots = drawn_slots(catalogue_, parent);
        const std::string& slot_name = bricks_.parent_slot_name(*at);
        std::size_t s = 0;
        while (s < slots.size() && *slots[s].name != slot_name) ++s;
        if (s == slots.size()) return top;  // not drawn
        // A child beyond those measured (the top of a large page) lies at the end.
        const SlotRun& children = run(parent, s);
        top += slot_top(parent, s) + children.tops[std::min(bricks_.index_in_parent(*at), children.tops.size() - 1)];
    }
    return top;
}

void StageExtents::measure_top(const Brick& root, std::size_t bricks) {
    // The children of the drawn slots in order, until their subtrees make
    // `bricks`; the later slots show none yet.
    const auto slots = drawn_slots(catalogue_, root);
    std::vector<std::size_t> limits(slots.size(), 0);
    std::size_t counted = 0;
    for (std::size_t s = 0; s < slots.size() && counted < bricks; ++s) {
        if (!slots[s].children) continue;
        for (BrickId child : *slots[s].children) {
            if (counted >= bricks) break;
            counted += bricks_.subtree_size(child);
            ++limits[s];
        }
    }
    Entry& e = entries_[root.id];
    e = Entry{};
    e.parent = root.parent;
    e.limits = std::move(limits);
    measure_slots(e, root);
}

void StageExtents::changed(BrickId parent) {
    BrickId child;
    for (const Brick* at = bricks_.find(parent); at; child = at->id, at = bricks_.parent_of(*at)) {
        const auto it = entries_.find(at->id);
        if (it == entries_.end()) continue;
        it->second.stale = true;
        if (child) it->second.changed.push_back(child);
    }
}

void StageExtents::forget(const Brick& brick) {
    std::vector<const Brick*> stack{&brick};
    while (!stack.empty()) {
        const Brick* at = stack.back();
        stack.pop_back();
        entries_.erase(at->id);
        for (const auto& [name, children] : at->slots)
            for (BrickId child : children) stack.push_back(&bricks_.at(child));
    }
}

}  // namespace tovani
