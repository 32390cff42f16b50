#include "editor/core/brick_tree.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/core/frozen_tree.h"

namespace tovani {

BrickTree::BrickTree(const Catalogue& catalogue)
    : catalogue_(catalogue), root_(Brick::create(catalogue, "page")), selected_(root_.get()) {}

Insertion BrickTree::plan_add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype) const {
    if (!brick.slots.contains(slot_name))
        throw TovaniError("积木「" + brick.display_name(catalogue_) + "」没有名为 " + slot_name + " 的槽");
    BrickPtr child = Brick::create(catalogue_, btype);
    Brick* added = child.get();
    return {&brick, slot_name, std::move(child), added};
}

void BrickTree::insert(Brick& parent, const std::string& slot, std::size_t index, BrickPtr child) {
    BrickList* list = parent.slots.find(slot);
    if (!list) throw TovaniError("积木「" + parent.display_name(catalogue_) + "」没有名为 " + slot + " 的槽");
    child->parent = &parent;
    child->parent_slot = slot;
    forget_frozen_path(&parent);
    list->insert(list->begin() + static_cast<long>(std::min(index, list->size())), std::move(child));
}

BrickPtr BrickTree::take(Brick& child) {
    if (!child.parent || !child.parent_slot) return nullptr;
    Brick* parent = child.parent;
    BrickList* list = parent->slots.find(*child.parent_slot);
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](const BrickPtr& c) { return c.get() == &child; });
    if (it == list->end()) return nullptr;
    // Keep the brick alive until the selection has been checked against it.
    BrickPtr taken = *it;
    list->erase(it);
    forget_frozen_path(parent);
    if (taken->contains(selected_)) selected_ = parent;
    taken->parent = nullptr;
    return taken;
}

void BrickTree::move_within(Brick& child, std::size_t index) {
    if (!child.parent || !child.parent_slot) return;
    BrickList* list = child.parent->slots.find(*child.parent_slot);
    if (!list) return;
    const std::size_t from = child.index_in_parent();
    if (from >= list->size() || index >= list->size() || from == index) return;
    BrickPtr moving = std::move((*list)[from]);
    list->erase(list->begin() + static_cast<long>(from));
    list->insert(list->begin() + static_cast<long>(index), std::move(moving));
    forget_frozen_path(child.parent);
}

void BrickTree::move_to(Brick& child, Brick& parent, const std::string& slot, std::size_t index) {
    if (!parent.slots.contains(slot))
        throw TovaniError("积木「" + parent.display_name(catalogue_) + "」没有名为 " + slot + " 的槽");
    Brick* selected = selected_;
    BrickPtr taken = take(child);
    if (!taken) return;
    insert(parent, slot, index, std::move(taken));
    selected_ = selected;
}

void BrickTree::replace_root(BrickPtr new_root) {
    new_root->parent = nullptr;
    new_root->parent_slot.reset();
    root_ = std::move(new_root);
    selected_ = root_.get();
}

void BrickTree::write_prop(Brick& brick, const std::string& key, const std::string& value) {
    brick.props.set(key, value);
    forget_frozen_path(&brick);
}

void BrickTree::apply(const Insertion& insertion) {
    insertion.parent->append_child(insertion.slot, insertion.subtree);
    forget_frozen_path(insertion.parent);
    selected_ = insertion.select;
}

void BrickTree::forget_frozen_path(Brick* changed) { forget_frozen(changed, &dropped_frozen_); }

std::optional<std::size_t> moved_index(const Brick& brick, int delta) {
    if (!brick.parent || !brick.parent_slot) return std::nullopt;
    const BrickList* list = brick.parent->slot(*brick.parent_slot);
    if (!list) return std::nullopt;
    const long i = static_cast<long>(brick.index_in_parent());
    const long j = i + delta;
    if (i >= static_cast<long>(list->size()) || j < 0 || j >= static_cast<long>(list->size())) return std::nullopt;
    return static_cast<std::size_t>(j);
}

std::vector<std::string> BrickTree::names_in_root_slot(const char* slot, const char* type, std::size_t most) const {
    std::vector<std::string> names;
    if (const BrickList* list = root_->slot(slot))
        for (const auto& b : *list) {
            if (names.size() == most) break;
            if (b->btype == type)
                if (const std::string* name = b->prop("name"); name && !name->empty()) names.push_back(*name);
        }
    return names;
}

std::vector<std::string> BrickTree::anim_names() const { return names_in_root_slot("animations", "define-anim"); }

std::vector<std::string> BrickTree::func_names() const { return names_in_root_slot("functions", "define-func"); }

std::optional<std::string> BrickTree::first_name_in_root_slot(const char* slot, const char* type) const {
    auto names = names_in_root_slot(slot, type, 1);
    return names.empty() ? std::nullopt : std::optional(std::move(names.front()));
}

std::optional<std::string> BrickTree::first_anim_name() const { return first_name_in_root_slot("animations", "define-anim"); }

std::optional<std::string> BrickTree::first_func_name() const { return first_name_in_root_slot("functions", "define-func"); }

namespace {

// Input names in drawing order (depth first, each brick before its
// children), until `take` says it has enough. An explicit stack keeps deep
// trees off the call stack.
template <class Take>
void visit_input_names(const Brick& root, Take take) {
    std::vector<const Brick*> stack{&root};
    while (!stack.empty()) {
        const Brick* b = stack.back();
        stack.pop_back();
        if (b->btype == "input")
            if (const std::string* name = b->prop("name"); name && !name->empty() && !take(*name)) return;
        // Push in reverse so the first slot's first child is visited next.
        for (auto slot = b->slots.end(); slot != b->slots.begin();) {
            --slot;
            for (auto child = slot->second.rbegin(); child != slot->second.rend(); ++child) stack.push_back(child->get());
        }
    }
}

}  // namespace

std::vector<std::string> BrickTree::input_names() const {
    std::vector<std::string> names;
    visit_input_names(*root_, [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

std::optional<std::string> BrickTree::first_input_name() const {
    std::optional<std::string> first;
    visit_input_names(*root_, [&](const std::string& name) {
        first = name;
        return false;
    });
    return first;
}

}  // namespace tovani
