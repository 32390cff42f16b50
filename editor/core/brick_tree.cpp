/*
 * Carries out the page tree's primitive edits and name lookups over a shared BrickStore. Every
 * write goes through the store's edit and edit_slot, so a page a frozen copy still holds is copied
 * before it changes. A child's parent link and slot index are set in the same step as the slot
 * list, so the two agree. Subtrees leave and enter the tree as DetachedSubtree handles on the same
 * store. Name lookups walk either the root's definition slots or the whole tree, and stop as soon
 * as their callback returns false.
 */
#include "editor/core/brick_tree.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {
namespace {

// Throws with the brick's display name from the catalogue and the missing slot name; being
// noreturn, callers can use the slot lookup after it without a further check.
[[noreturn]] void no_slot(const Brick& brick, const Catalogue& catalogue, const std::string& slot) {
    throw TovaniError("积木「" + brick.display_name(catalogue) + "」没有名为 " + slot + " 的槽");
}

}  // namespace

// The store is made before the root because builder() writes into it; the new page root starts as
// the selection, so selected_ names a brick from the start.
BrickTree::BrickTree(const Catalogue& catalogue) : catalogue_(catalogue), store_(std::make_shared<BrickStore>()) {
    root_ = builder().create(catalogue_, "page");
    selected_ = root_;
}

// A brick is in the page only when its parent links lead up to root_; a brick in a detached
// subtree gives false, and so does a stale id, through find.
bool BrickTree::contains(BrickId id) const {
    const Brick* b = store_->find(id);
    return b && store_->top_of(*b).id == root_;
}

// The batch's bricks join the store with their ids unchanged, so `root`, made in the batch, names
// the same brick afterwards; it comes back as a handle, still out of the tree.
DetachedSubtree BrickTree::adopt(BrickStore::Batch&& batch, BrickId root) {
    store_->adopt(std::move(batch));
    return detached(root);
}

// The slot is checked before the brick is created, so a missing slot throws without making
// anything; the new brick is both the subtree and the brick to select.
Insertion BrickTree::plan_add_to_slot(BrickId brick, const std::string& slot_name, const std::string& btype) {
    const Brick& target = at(brick);
    if (!target.slots.contains(slot_name)) no_slot(target, catalogue_, slot_name);
    DetachedSubtree child = create(btype);
    const BrickId added = child.id();
    return {brick, slot_name, std::move(child), added};
}

// The slot is stored in the child as its index (cut to 16 bits), not its name. The index is
// clamped: for a list of 3, index 7 lands at position 3, the end.
void BrickTree::insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child) {
    const auto slot_index = at(parent).slots.index_of(slot);
    if (!slot_index) no_slot(at(parent), catalogue_, slot);
    const BrickId id = child.release();
    Brick& c = store_->edit(id);
    c.parent = parent;
    c.parent_slot = static_cast<std::uint16_t>(*slot_index);
    BrickIds& list = store_->edit_slot(parent, *slot_index);
    list.insert(list.begin() + static_cast<long>(std::min(index, list.size())), id);
}

// Returns an empty handle for a stale id, a root, or a child not found in its parent's list. The
// selection is checked before unlinking, while parent links still lead through the child; the
// child's parent is then cleared, so it tops its own subtree.
DetachedSubtree BrickTree::take(BrickId child) {
    const Brick* brick = find(child);
    if (!brick || !brick->parent) return {};
    const BrickId parent = brick->parent;
    const std::size_t slot_index = brick->parent_slot;
    const bool selection_inside = store_->contains(*brick, selected_);
    BrickIds& list = store_->edit_slot(parent, slot_index);
    const auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return {};
    list.erase(it);
    if (selection_inside) selected_ = parent;
    store_->edit(child).parent = {};
    return detached(child);
}

// Stays within the same slot; a stale id, a root, an index past the end or no move at all leave
// the list unchanged. Erase then insert makes `index` the final position: in [a,b,c], moving a to
// 2 gives [b,c] then [b,c,a].
void BrickTree::move_within(BrickId child, std::size_t index) {
    const Brick* brick = find(child);
    if (!brick || !brick->parent) return;
    const std::size_t from = store_->index_in_parent(*brick);
    BrickIds& list = store_->edit_slot(brick->parent, brick->parent_slot);
    if (from >= list.size() || index >= list.size() || from == index) return;
    list.erase(list.begin() + static_cast<long>(from));
    list.insert(list.begin() + static_cast<long>(index), child);
}

// The slot is checked before anything is taken, so a bad slot throws with the tree unchanged.
// take() may move the selection to the old parent; it is restored after the insert, so a selection
// inside the moved subtree stays on it.
void BrickTree::move_to(BrickId child, BrickId parent, const std::string& slot, std::size_t index) {
    if (!at(parent).slots.contains(slot)) no_slot(at(parent), catalogue_, slot);
    const BrickId selected = selected_;
    DetachedSubtree taken = take(child);
    if (!taken) return;
    insert(parent, slot, index, std::move(taken));
    selected_ = selected;
}

// The old root comes back as a handle rather than being freed, so its holder decides when its
// bricks go; the new root's parent link is cleared, so it tops the tree whatever slot it came
// from.
DetachedSubtree BrickTree::replace_root(DetachedSubtree new_root) {
    DetachedSubtree old = detached(root_);
    root_ = new_root.release();
    store_->edit(root_).parent = {};
    selected_ = root_;
    return old;
}

void BrickTree::write_prop(BrickId brick, const std::string& key, const std::string& value) {
    store_->edit(brick).props.set(key, value);
}

// The end index is read before inserting because a plan appends; a slot the parent lacks gives 0
// here, and insert then throws. The selection is set last, once the subtree is in place.
void BrickTree::apply(Insertion insertion) {
    const BrickId parent = insertion.parent;
    const std::size_t end = [&] {
        const BrickIds* list = at(parent).slot(insertion.slot);
        return list ? list->size() : 0;
    }();
    insert(parent, insertion.slot, end, std::move(insertion.subtree));
    selected_ = insertion.select;
}

// Gives an index only when the current and the moved positions both lie in the list. With 3
// siblings, index 2 and delta +1 gives 3, out of range, so nothing; delta -1 gives 1. Signed
// arithmetic lets a negative result be caught.
std::optional<std::size_t> moved_index(const BrickReader& bricks, const Brick& brick, int delta) {
    const BrickIds* list = bricks.siblings(brick);
    if (!list) return std::nullopt;
    const long i = static_cast<long>(bricks.index_in_parent(brick));
    const long j = i + delta;
    if (i >= static_cast<long>(list->size()) || j < 0 || j >= static_cast<long>(list->size())) return std::nullopt;
    return static_cast<std::size_t>(j);
}

// Only direct children of one root slot are seen, those of the given type with a non-empty name
// property, in slot order; take returning false ends the walk.
template <class Take>
void BrickTree::visit_root_slot(const char* slot, const char* type, Take take) const {
    if (const BrickIds* list = root().slot(slot))
        for (BrickId id : *list) {
            const Brick& b = at(id);
            if (b.btype == type)
                if (const std::string* name = b.prop("name"); name && !name->empty() && !take(*name)) return;
        }
}

// Every non-empty define-anim name in the animations slot, in slot order, with duplicates kept.
std::vector<std::string> BrickTree::anim_names() const {
    std::vector<std::string> names;
    visit_root_slot("animations", "define-anim", [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

std::vector<std::string> BrickTree::func_names() const {
    std::vector<std::string> names;
    visit_root_slot("functions", "define-func", [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

// The callback returns false after the first name, so no later brick is read.
std::optional<std::string> BrickTree::first_anim_name() const {
    std::optional<std::string> first;
    visit_root_slot("animations", "define-anim", [&](const std::string& name) {
        first = name;
        return false;
    });
    return first;
}

std::optional<std::string> BrickTree::first_func_name() const {
    std::optional<std::string> first;
    visit_root_slot("functions", "define-func", [&](const std::string& name) {
        first = name;
        return false;
    });
    return first;
}

namespace {

// Input names in drawing order (depth first, each brick before its
// children), until `take` says it has enough. An explicit stack keeps deep
// trees off the call stack.
template <class Take>
void visit_input_names(const BrickReader& bricks, const Brick& root, Take take) {
    // Each pop visits one brick, then pushes its children; they come off before anything pushed
    // earlier, which gives depth-first order.
    std::vector<const Brick*> stack{&root};
    while (!stack.empty()) {
        const Brick* b = stack.back();
        stack.pop_back();
        if (b->btype == "input")
            if (const std::string* name = b->prop("name"); name && !name->empty() && !take(*name)) return;
        // Push in reverse so the first slot's first child is visited next.
        for (auto slot = b->slots.end(); slot != b->slots.begin();) {
            --slot;
            for (auto child = slot->children.rbegin(); child != slot->children.rend(); ++child)
                stack.push_back(&bricks.at(*child));
        }
    }
}

}  // namespace

// Covers every input brick in the whole page, not only the root's slots, in drawing order.
std::vector<std::string> BrickTree::input_names() const {
    std::vector<std::string> names;
    visit_input_names(*store_, root(), [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

std::optional<std::string> BrickTree::first_input_name() const {
    std::optional<std::string> first;
    visit_input_names(*store_, root(), [&](const std::string& name) {
        first = name;
        return false;
    });
    return first;
}

}  // namespace tovani
