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

bool may_land(const Catalogue& catalogue, const Brick& brick, const Brick& target, std::string_view slot) {
    if (brick.contains(&target)) return false;
    const BlockDef* def = catalogue.find(brick.btype);
    const BlockDef* target_def = catalogue.find(target.btype);
    if (!def || !target_def || brick.btype == "page") return false;
    const SlotDef* slot_def = target_def->slot(slot);
    return slot_def && slot_def->allows(def->cat) && target.slot(slot);
}

std::optional<Landing> plan_move(const Catalogue& catalogue, const Brick& brick, Brick& target, const std::string& slot,
                                 std::size_t gap) {
    if (!brick.parent || !may_land(catalogue, brick, target, slot)) return std::nullopt;
    const std::size_t size = target.slot(slot)->size();
    std::size_t index = std::min(gap, size);
    if (brick.parent == &target && brick.parent_slot == slot) {
        const std::size_t from = brick.index_in_parent();
        // Without the brick, every gap after it is one further forward.
        if (index > from) --index;
        if (index == from) return std::nullopt;
    }
    return Landing{&target, slot, index};
}

bool well_placed(std::string_view btype, std::string_view parent_btype) {
    const Home* home = home_of(btype);
    return !home || home->parent == parent_btype;
}

std::optional<std::string> misplacement(const Brick& brick) {
    if (!brick.parent) return std::nullopt;
    const Home* home = home_of(brick.btype);
    if (!home || home->parent == brick.parent->btype) return std::nullopt;
    return std::string(home->note);
}

}  // namespace tovani
