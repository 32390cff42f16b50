/*
 * Decides where a brick may go and says why not in the user's words. may_hold applies the
 * catalogue's slot rules, may_land adds that a brick cannot go into its own subtree, and the two
 * refusal functions run the same checks in the same order to pick their message. plan_move turns a
 * drop gap into a Landing, and well_placed and misplacement check the short list of tags that need
 * one particular parent.
 */
#include "editor/core/brick_moves.h"

#include <array>

#include "editor/core/catalogue.h"

namespace tovani {

namespace {

// The browser drops or moves these tags out of any other parent.
struct Home {
    std::string_view btype;
    std::string_view parent;
    const char* note;
};
// Each entry pairs a type with the one parent type it needs and the note misplacement returns; a
// type not listed here is at home under any parent.
constexpr std::array<Home, 4> kHomes = {{
    {"li", "ul", "列表项要放在列表里"},
    {"tr", "table", "表格行要放在表格里"},
    {"td", "tr", "单元格要放在表格行里"},
    {"option", "select", "选项要放在下拉选择里"},
}};

const Home* home_of(std::string_view btype) {
    for (const Home& home : kHomes)
        if (home.btype == btype) return &home;
    return nullptr;
}

}  // namespace

bool may_hold(const Catalogue& catalogue, std::string_view btype, const Brick& target, std::string_view slot) {
    const BlockDef* def = catalogue.find(btype);
    const BlockDef* target_def = catalogue.find(target.btype);
    if (!def || !target_def || btype == "page") return false;
    const SlotDef* slot_def = target_def->slot(slot);
    // The slot must be declared by the catalogue, must accept the category, and must also be among
    // the brick's own slots, since a file may have left a declared slot out (remove_slot).
    return slot_def && slot_def->allows(def->cat) && target.slot(slot);
}

bool may_land(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick, const Brick& target,
              std::string_view slot) {
    // bricks.contains walks up from target to its top, so this also refuses a brick dropped onto
    // itself.
    return !bricks.contains(brick, target.id) && may_hold(catalogue, brick.btype, target, slot);
}

std::optional<std::string> holding_refusal(const Catalogue& catalogue, std::string_view btype, const Brick& target,
                                           std::string_view slot) {
    if (may_hold(catalogue, btype, target, slot)) return std::nullopt;
    if (btype == "page") return PAGE_STAYS_OUTSIDE;
    // The moving type is checked before the target's, so when both are gone the moving one is
    // named.
    for (const std::string_view type : {btype, std::string_view(target.btype)})
        if (!catalogue.find(type)) return "积木类型「" + std::string(type) + "」已不在积木库里。";
    const BlockDef& def = *catalogue.find(btype);
    const SlotDef* slot_def = catalogue.find(target.btype)->slot(slot);
    if (!slot_def || slot_def->allowed.empty()) return "这里放不了积木。";
    if (def.cat == "样式") return STYLE_NEEDS_APPEARANCE;
    std::string allowed;
    for (const std::string& cat : slot_def->allowed) allowed += (allowed.empty() ? "" : "、") + cat;
    return "「" + def.label + "」是" + def.cat + "积木，「" + slot_def->label + "」里只能放" + allowed + "积木。";
}

std::optional<std::string> landing_refusal(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                                           const Brick& target, std::string_view slot) {
    if (may_land(catalogue, bricks, brick, target, slot)) return std::nullopt;
    if (bricks.contains(brick, target.id)) return "积木不能放进它自己里面。";
    return holding_refusal(catalogue, brick.btype, target, slot);
}

std::optional<Landing> plan_move(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                                 const Brick& target, const std::string& slot, std::size_t gap) {
    if (!brick.parent || !may_land(catalogue, bricks, brick, target, slot)) return std::nullopt;
    // may_land has made sure the slot exists, so the pointer is not null; a gap past the end is
    // clamped to the slot's size.
    const std::size_t size = target.slot(slot)->size();
    std::size_t index = std::min(gap, size);
    // Example: in [A, B, C], A at 0 dropped in gap 2 (before C) gives index 1 in [B, C]; gaps 0
    // and 1 both come back to index 0, where A already is, so there is no move.
    if (brick.parent == target.id && bricks.parent_slot_name(brick) == slot) {
        const std::size_t from = bricks.index_in_parent(brick);
        // Without the brick, every gap after it is one further forward.
        if (index > from) --index;
        if (index == from) return std::nullopt;
    }
    return Landing{target.id, slot, index};
}

bool well_placed(std::string_view btype, std::string_view parent_btype) {
    const Home* home = home_of(btype);
    return !home || home->parent == parent_btype;
}

std::optional<std::string> misplacement(const BrickReader& bricks, const Brick& brick) {
    const Brick* parent = bricks.parent_of(brick);
    if (!parent) return std::nullopt;
    const Home* home = home_of(brick.btype);
    if (!home || home->parent == parent->btype) return std::nullopt;
    return std::string(home->note);
}

}  // namespace tovani
