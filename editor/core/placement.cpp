// Smart placement: where a block taken from the palette lands, relative to the
// selection. The first rule that applies decides.

#include <array>
#include <functional>
#include <string_view>

#include "editor/core/brick_moves.h"
#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {
namespace {

constexpr std::array<std::string_view, 7> kActionSlots = {"body", "else", "then", "hover", "leave", "onload", "onclick"};

bool is_action_slot(std::string_view name) {
    for (auto s : kActionSlots)
        if (s == name) return true;
    return false;
}

// Containers created for list items, rows, cells and options:
// block type -> (container type, container slot).
struct ContainerRule {
    std::string_view block;
    std::string_view container;
    std::string_view slot;
};
constexpr std::array<ContainerRule, 3> kContainers = {{
    {"li", "ul", "items"},
    {"tr", "table", "rows"},
    {"option", "select", "options"},
}};

Notice will_not_fit() { return {REFUSAL_TITLE, STYLE_NEEDS_APPEARANCE}; }

Notice missing_type(const Brick& b) {
    return {REFUSAL_TITLE, "积木类型「" + b.btype + "」已不在积木库里，请先选中别的积木。"};
}

}  // namespace

Brick* BrickTree::find_ancestor_or_first(Brick& target, const std::string& btype) const {
    for (Brick* b = &target; b; b = b->parent)
        if (b->btype == btype) return b;
    if (const BrickList* body = root_->slot("body"))
        for (const auto& b : *body)
            if (b->btype == btype) return b.get();
    return nullptr;
}

PlacementPlan BrickTree::plan_add_to_selected(const std::string& btype) const {
    if (!catalogue_.find(btype)) throw TovaniError("未知的积木类型：" + btype);
    return plan_place(btype, [this, &btype] { return Brick::create(catalogue_, btype); });
}

PlacementPlan BrickTree::plan_paste(BrickPtr subtree) const {
    if (!catalogue_.find(subtree->btype)) throw TovaniError("未知的积木类型：" + subtree->btype);
    if (subtree->btype == "page") return Notice{REFUSAL_TITLE, PAGE_STAYS_OUTSIDE};
    subtree->parent = nullptr;
    subtree->parent_slot.reset();
    return plan_place(subtree->btype, [&subtree] { return std::move(subtree); });
}

PlacementPlan BrickTree::plan_place(const std::string& btype, const std::function<BrickPtr()>& make) const {
    const std::string& cat = catalogue_.find(btype)->cat;
    Brick& sel = *selected_;
    const BlockDef* sel_def = catalogue_.find(sel.btype);
    if (!sel_def) return missing_type(sel);

    // The brick is made only once a place is found, so a block that fits
    // nowhere is never created.
    const auto into = [this, &make](Brick& parent, const std::string& slot) {
        if (!parent.slots.contains(slot))
            throw TovaniError("积木「" + parent.display_name(catalogue_) + "」没有名为 " + slot + " 的槽");
        BrickPtr child = make();
        Brick* added = child.get();
        return Insertion{&parent, slot, std::move(child), added};
    };

    // 1. The selection's own slots.
    for (const auto& slot : sel_def->slots)
        if (slot.allows(cat)) return into(sel, slot.name);

    // 2, 3. Definitions go to the page's own slots.
    if (btype == "define-anim") return into(*root_, "animations");
    if (btype == "define-func") return into(*root_, "functions");

    // 4. Style: the nearest brick on the way up with an appearance slot.
    if (cat == "样式") {
        for (Brick* b = &sel; b; b = b->parent) {
            const BlockDef* def = catalogue_.find(b->btype);
            if (!def) return missing_type(*b);
            if (const SlotDef* style = def->slot("style"); style && style->allows("样式")) return into(*b, "style");
        }
        return will_not_fit();
    }

    // 5. Action: the nearest action slot on the way up, else the page's onload.
    if (cat == "动作") {
        for (Brick* b = &sel; b; b = b->parent) {
            const BlockDef* def = catalogue_.find(b->btype);
            if (!def) return missing_type(*b);
            for (const auto& slot : def->slots)
                if (is_action_slot(slot.name) && slot.allows("动作")) return into(*b, slot.name);
        }
        return into(*root_, "onload");
    }

    // 6. Everything else by type, creating containers where needed. A missing
    // container is made around the new brick, so the plan stays one insertion
    // and a failing creation leaves the tree as it was.
    for (const auto& rule : kContainers) {
        if (btype != rule.block) continue;
        if (Brick* container = find_ancestor_or_first(sel, std::string(rule.container)))
            return into(*container, std::string(rule.slot));
        BrickPtr made = Brick::create(catalogue_, std::string(rule.container));
        BrickPtr child = make();
        Brick* added = child.get();
        made->append_child(std::string(rule.slot), std::move(child));
        return Insertion{root_.get(), "body", std::move(made), added};
    }
    if (btype == "td") {
        if (Brick* row = find_ancestor_or_first(sel, "tr")) return into(*row, "cells");
        BrickPtr table = Brick::create(catalogue_, "table");
        BrickPtr new_row = Brick::create(catalogue_, "tr");
        BrickPtr cell = make();
        Brick* added = cell.get();
        new_row->append_child("cells", std::move(cell));
        table->append_child("rows", std::move(new_row));
        return Insertion{root_.get(), "body", std::move(table), added};
    }
    return into(*root_, "body");
}

}  // namespace tovani
