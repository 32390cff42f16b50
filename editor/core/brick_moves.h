#pragma once
// Rules for bricks that change place as a whole: a card dragged to another
// slot, a copy of a subtree, and the containers that some bricks need to
// make sense in the page.

#include <optional>
#include <string>
#include <string_view>

#include "editor/core/brick.h"
#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"

namespace tovani {

// The title of a refusal to place a brick, and the texts that smart
// placement and a drop share.
inline constexpr const char* REFUSAL_TITLE = "放不进去";
inline constexpr const char* STYLE_NEEDS_APPEARANCE = "样式积木要放到有「外观」槽的元素里。";
inline constexpr const char* PAGE_STAYS_OUTSIDE = "「我的页面」不能放进别的积木里。";

// Whether slot `slot` of `target` takes a block of `btype`: the slot
// accepts its category (the rule of the slot menus). False for types the
// catalogue lacks and for `page`.
bool may_hold(const Catalogue& catalogue, std::string_view btype, const Brick& target, std::string_view slot);

// Why that slot does not take it, in the user's words; nothing when it does.
std::optional<std::string> holding_refusal(const Catalogue& catalogue, std::string_view btype, const Brick& target,
                                           std::string_view slot);

// Whether `brick` may land in slot `slot` of `target`: the slot accepts the
// brick's category (the rule of the slot menus) and `target` is not the brick
// nor lies in its subtree. False for types the catalogue lacks.
bool may_land(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick, const Brick& target,
              std::string_view slot);

// Why `brick` may not land there, in the user's words ("「段落」是结构积木，
// 「点我之后」里只能放动作积木。"); nothing when it may.
std::optional<std::string> landing_refusal(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                                           const Brick& target, std::string_view slot);

// A place in the tree: `index` counts the slot's children without the brick
// that is going there.
struct Landing {
    BrickId parent;
    std::string slot;
    std::size_t index = 0;
};

// The move of `brick` into the gap `gap` of `slot` of `target` (0 before the
// first child, the slot's size after the last), or nothing when it may not
// land there or would stay where it is.
std::optional<Landing> plan_move(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                                 const Brick& target, const std::string& slot, std::size_t gap);

// Whether a brick of `btype` is at home in a brick of `parent_btype`: list
// items in lists, rows in tables, cells in rows, options in drop-down lists;
// every other type anywhere.
bool well_placed(std::string_view btype, std::string_view parent_btype);

// Where the brick belongs when its parent is the wrong kind ("列表项要放在列表里"),
// or nothing when it sits well (or has no parent).
std::optional<std::string> misplacement(const BrickReader& bricks, const Brick& brick);

}  // namespace tovani
