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

const Brick* BrickTree::find_ancestor_or_first(const Brick& target, std::string_view btype) const {
    for (const Brick* b = &target; b; b = store_->parent_of(*b))
        if (b->btype == btype) return b;
    if (const BrickIds* body = root().slot("body"))
        for (BrickId id : *body)
            if (at(id).btype == btype) return &at(id);
    return nullptr;
}

PlacementPlan BrickTree::plan_add_to_selected(const std::string& btype) {
    if (!catalogue_.find(btype)) throw TovaniError("未知的积木类型：" + btype);
    return plan_place(btype, [this, &btype] { return create(btype); });
}

PlacementPlan BrickTree::plan_paste(DetachedSubtree subtree) {
    const Brick& top = at(subtree.id());
    if (!catalogue_.find(top.btype)) throw TovaniError("未知的积木类型：" + top.btype);
    if (top.btype == "page") return Notice{REFUSAL_TITLE, PAGE_STAYS_OUTSIDE};
    const std::string btype = top.btype;
    return plan_place(btype, [&subtree] { return std::move(subtree); });
}

PlacementPlan BrickTree::plan_place(const std::string& btype, const std::function<DetachedSubtree()>& make) {
    const std::string& cat = catalogue_.find(btype)->cat;
    const Brick& sel = selected();
    const BlockDef* sel_def = catalogue_.find(sel.btype);
    if (!sel_def) return missing_type(sel);

    // The brick is made only once a place is found, so a block that fits
    // nowhere is never created.
    const auto into = [this, &make](BrickId parent, const std::string& slot) {
        if (!at(parent).slots.contains(slot)) throw TovaniError("积木「" + at(parent).display_name(catalogue_) + "」没有名为 " + slot + " 的槽");
        DetachedSubtree child = make();
        const BrickId added = child.id();
        return Insertion{parent, slot, std::move(child), added};
    };

    // 1. The selection's own slots.
    for (const auto& slot : sel_def->slots)
        if (slot.allows(cat)) return into(sel.id, slot.name);

    // 2, 3. Definitions go to the page's own slots.
    if (btype == "define-anim") return into(root_, "animations");
    if (btype == "define-func") return into(root_, "functions");

    // 4. Style: the nearest brick on the way up with an appearance slot.
    if (cat == "样式") {
        for (const Brick* b = &sel; b; b = store_->parent_of(*b)) {
            const BlockDef* def = catalogue_.find(b->btype);
            if (!def) return missing_type(*b);
            if (const SlotDef* style = def->slot("style"); style && style->allows("样式")) return into(b->id, "style");
        }
        return will_not_fit();
    }

    // 5. Action: the nearest action slot on the way up, else the page's onload.
    if (cat == "动作") {
        for (const Brick* b = &sel; b; b = store_->parent_of(*b)) {
            const BlockDef* def = catalogue_.find(b->btype);
            if (!def) return missing_type(*b);
            for (const auto& slot : def->slots)
                if (is_action_slot(slot.name) && slot.allows("动作")) return into(b->id, slot.name);
        }
        return into(root_, "onload");
    }

    // 6. Everything else by type, creating containers where needed. A missing
    // container is made around the new brick, so the plan stays one insertion
    // and a failing creation leaves the tree as it was.
    for (const auto& rule : kContainers) {
        if (btype != rule.block) continue;
        if (const Brick* container = find_ancestor_or_first(sel, rule.container))
            return into(container->id, std::string(rule.slot));
        DetachedSubtree made = create(rule.container);
        DetachedSubtree child = make();
        const BrickId added = child.id();
        builder().append_child(made.id(), rule.slot, child.release());
        return Insertion{root_, "body", std::move(made), added};
    }
    if (btype == "td") {
        if (const Brick* row = find_ancestor_or_first(sel, "tr")) return into(row->id, "cells");
        DetachedSubtree table = create("table");
        DetachedSubtree new_row = create("tr");
        DetachedSubtree cell = make();
        const BrickId added = cell.id();
        builder().append_child(new_row.id(), "cells", cell.release());
        builder().append_child(table.id(), "rows", new_row.release());
        return Insertion{root_, "body", std::move(table), added};
    }
    return into(root_, "body");
}

}  // namespace tovani
