#include "editor/core/brick_tree.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {

BrickTree::BrickTree() : root_(Brick::create("page")), selected_(root_.get()) {}

EditOutcome BrickTree::_add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype) {
    if (!brick.slots.contains(slot_name))
        throw TovaniError("积木「" + brick.display_name() + "」没有名为 " + slot_name + " 的槽");
    BrickPtr child = Brick::create(btype);
    Brick* added = child.get();
    brick.append_child(slot_name, std::move(child));
    selected_ = added;
    return EditOutcome::rebuilt();
}

EditOutcome BrickTree::_select(Brick& brick) {
    selected_ = &brick;
    return EditOutcome::rebuilt();
}

EditOutcome BrickTree::_remove(Brick& brick) {
    if (brick.parent && brick.parent_slot) {
        Brick* parent = brick.parent;
        if (BrickList* list = parent->slots.find(*brick.parent_slot)) {
            auto it = std::find_if(list->begin(), list->end(), [&](const BrickPtr& c) { return c.get() == &brick; });
            if (it != list->end()) {
                // Keep the brick alive until the selection has been checked against it.
                BrickPtr removed = *it;
                list->erase(it);
                if (removed->contains(selected_)) selected_ = parent;
                removed->parent = nullptr;
            }
        }
    }
    return EditOutcome::rebuilt();
}

EditOutcome BrickTree::_move(Brick& brick, int delta) {
    if (!brick.parent || !brick.parent_slot) return EditOutcome::unchanged();
    BrickList* list = brick.parent->slots.find(*brick.parent_slot);
    if (!list) return EditOutcome::unchanged();
    auto it = std::find_if(list->begin(), list->end(), [&](const BrickPtr& c) { return c.get() == &brick; });
    if (it == list->end()) return EditOutcome::unchanged();
    const long i = it - list->begin();
    const long j = i + delta;
    if (j < 0 || j >= static_cast<long>(list->size())) return EditOutcome::unchanged();
    std::swap((*list)[i], (*list)[j]);
    return EditOutcome::rebuilt();
}

EditOutcome BrickTree::replace_root(BrickPtr new_root) {
    new_root->parent = nullptr;
    new_root->parent_slot.reset();
    root_ = std::move(new_root);
    selected_ = root_.get();
    return EditOutcome::rebuilt();
}

EditOutcome BrickTree::clear_to_new_page() { return replace_root(Brick::create("page")); }

std::vector<std::string> BrickTree::names_in_root_slot(const char* slot, const char* type) const {
    std::vector<std::string> names;
    if (const BrickList* list = root_->slot(slot))
        for (const auto& b : *list)
            if (b->btype == type)
                if (const std::string* name = b->prop("name"); name && !name->empty()) names.push_back(*name);
    return names;
}

std::vector<std::string> BrickTree::_anim_names() const { return names_in_root_slot("animations", "define-anim"); }

std::vector<std::string> BrickTree::_func_names() const { return names_in_root_slot("functions", "define-func"); }

std::vector<std::string> BrickTree::_input_names() const {
    std::vector<std::string> names;
    // Depth first, each brick before its children; an explicit stack keeps
    // deep trees off the call stack.
    std::vector<const Brick*> stack{root_.get()};
    while (!stack.empty()) {
        const Brick* b = stack.back();
        stack.pop_back();
        if (b->btype == "input")
            if (const std::string* name = b->prop("name"); name && !name->empty()) names.push_back(*name);
        // Push in reverse so the first slot's first child is visited next.
        for (auto slot = b->slots.end(); slot != b->slots.begin();) {
            --slot;
            for (auto child = slot->second.rbegin(); child != slot->second.rend(); ++child) stack.push_back(child->get());
        }
    }
    return names;
}

}  // namespace tovani
