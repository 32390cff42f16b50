// Moving a subtree, copying it, flagging bricks outside their containers,
// and finding blocks by name.
#include <gtest/gtest.h>

#include "editor/core/block_search.h"
#include "editor/core/brick_moves.h"
#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "tests/support/tree_picture.h"
#include "tests/support/tree_steps.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::picture;
using testing::put;

// page.body: [div{body: [h1, p]}, ul{items: [li]}, button{onclick: [alert]}]
struct Fixture {
    // Members start in declaration order, so each put below finds its parent already built, and
    // siblings land in the order the picture above shows.
    BrickTree tree{builtin_catalogue()};
    BrickId page = tree.root_id();
    BrickId div = put(tree, page, "body", "div");
    BrickId h1 = put(tree, div, "body", "h1");
    BrickId p = put(tree, div, "body", "p");
    BrickId ul = put(tree, page, "body", "ul");
    BrickId li = put(tree, ul, "items", "li");
    BrickId button = put(tree, page, "body", "button");
    BrickId alert = put(tree, button, "onclick", "alert");

    // Shorthand for the brick behind an id, as in f(f.div).
    const Brick& operator()(BrickId id) const { return tree.at(id); }
    // The gap counts positions between the target slot's current children, before the moving brick
    // is taken out; plan_move turns it into the final index.
    std::optional<Landing> plan(BrickId brick, BrickId target, const char* slot, std::size_t gap) const {
        return plan_move(builtin_catalogue(), tree.bricks(), tree.at(brick), tree.at(target), slot, gap);
    }
    // Draws the subtree under id as a string, so two subtrees can be compared whole.
    std::string picture_of(BrickId id) const { return picture(tree.bricks(), tree.at(id)); }
};

// Checks may_land against a table of cases, covering cycles, slot categories and unknown slots.
TEST(MovesTest, WhereABrickMayLand) {
    Fixture f;
    struct Row {
        const char* what;
        BrickId brick;
        BrickId target;
        const char* slot;
        bool may;
    } rows[] = {
        {"structure into a box", f.button, f.div, "body", true},
        {"structure into a list's items", f.p, f.ul, "items", true},
        {"into its own slot", f.div, f.div, "body", false},
        {"into its own subtree", f.page, f.div, "body", false},
        {"structure into an action slot", f.p, f.button, "onclick", false},
        {"structure into a style slot", f.h1, f.p, "style", false},
        {"action into the page's onload", f.alert, f.page, "onload", true},
        {"action into a box's body", f.alert, f.div, "body", false},
        {"a slot the type lacks", f.h1, f.div, "nothing", false},
    };
    // Each failure message names its row.
    for (const Row& r : rows)
        EXPECT_EQ(may_land(builtin_catalogue(), f.tree.bricks(), f(r.brick), f(r.target), r.slot), r.may) << r.what;
}

// Trace for gap 3: div leaves the body, leaving [ul, button], so the end is index 2. Gaps 0 and 1
// border div itself, so nothing would change.
TEST(MovesTest, PlannedIndexCountsTheSlotWithoutTheBrick) {
    Fixture f;
    // Gaps of the page's body: 0 | div 1 | ul 2 | button 3.
    EXPECT_FALSE(f.plan(f.div, f.page, "body", 0)) << "before itself: no move";
    EXPECT_FALSE(f.plan(f.div, f.page, "body", 1)) << "after itself: no move";
    auto to_end = f.plan(f.div, f.page, "body", 3);
    ASSERT_TRUE(to_end);
    EXPECT_EQ(to_end->index, 2u);
    auto first = f.plan(f.button, f.page, "body", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0u);
    // The button is not in div's body, so nothing is removed first: gap 1 lies between h1 and p,
    // giving index 1.
    auto into_div = f.plan(f.button, f.div, "body", 1);
    ASSERT_TRUE(into_div);
    EXPECT_EQ(into_div->parent, f.div);
    EXPECT_EQ(into_div->index, 1u);
    // Gap 99 is clamped to the end of [h1, p], which is 2.
    EXPECT_EQ(f.plan(f.button, f.div, "body", 99)->index, 2u) << "a gap past the end is the end";
    EXPECT_FALSE(f.plan(f.div, f.div, "body", 0)) << "inside itself";
    EXPECT_FALSE(f.plan(f.page, f.div, "body", 0)) << "the root never moves";
}

TEST(MovesTest, MoveToKeepsSubtreeLinksAndSelection) {
    Fixture f;
    // alert is inside button's subtree, so moving button must not disturb the selection.
    f.tree.set_selected(f.alert);
    const std::string button_picture = f.picture_of(f.button);
    // Moves the whole button subtree to the front of div's body.
    f.tree.move_to(f.button, f.div, "body", 0);
    EXPECT_EQ(f(f.div).slot("body")->front(), f.button);
    EXPECT_EQ(f.picture_of(f.button), button_picture);
    EXPECT_EQ(f.tree.selected_id(), f.alert) << "a move inside the subtree keeps the selection";
    // An empty report from broken_links means parent and child links agree across the whole tree.
    EXPECT_EQ(testing::broken_links(f.tree.bricks(), f(f.page)), "");
    // The page body drops from three bricks to two once button leaves it.
    EXPECT_EQ(f(f.page).slot("body")->size(), 2u);
}

// Each row adds a new brick and checks the note misplacement gives for it.
TEST(MovesTest, BricksOutsideTheirContainersAreFlagged) {
    BrickTree tree{builtin_catalogue()};
    const BrickId page = tree.root_id();
    const BrickId ul = put(tree, page, "body", "ul");
    const BrickId table = put(tree, page, "body", "table");
    const BrickId tr = put(tree, table, "rows", "tr");
    const BrickId select = put(tree, page, "body", "select");
    struct Row {
        BrickId parent;
        const char* slot;
        const char* btype;
        std::optional<std::string> note;
    } rows[] = {
        {ul, "items", "li", std::nullopt},
        {page, "body", "li", "列表项要放在列表里"},
        {table, "rows", "tr", std::nullopt},
        {ul, "items", "tr", "表格行要放在表格里"},
        {tr, "cells", "td", std::nullopt},
        {table, "rows", "td", "单元格要放在表格行里"},
        {select, "options", "option", std::nullopt},
        {page, "body", "option", "选项要放在下拉选择里"},
        {ul, "items", "p", std::nullopt},
    };
    // The tree keeps growing across rows, so ul, table and tr collect the bricks of earlier rows.
    for (const Row& r : rows) {
        const BrickId b = put(tree, r.parent, r.slot, r.btype);
        const std::string parent_type = tree.at(r.parent).btype;
        // No note (nullopt) means the brick is where it belongs.
        EXPECT_EQ(misplacement(tree.bricks(), tree.at(b)), r.note) << r.btype << " in " << parent_type;
        // well_placed must agree with misplacement: it is true exactly when there is no note.
        EXPECT_EQ(well_placed(r.btype, parent_type), !r.note);
    }
    // The root has no container, so it is never flagged.
    EXPECT_EQ(misplacement(tree.bricks(), tree.root()), std::nullopt);
}

TEST(MovesTest, DeepCopyIsEqualAndIndependent) {
    Fixture f;
    f.tree.write_prop(f.button, "text", "点我");
    // The copy must also carry properties the catalogue does not know.
    f.tree.write_prop(f.button, "hand-written", "kept");  // a property the catalogue lacks
    put(f.tree, f.button, "style", "bold");
    // The copy lives in the same store, then is wrapped as a subtree with no parent.
    const DetachedSubtree copy = f.tree.detached(f.tree.builder().copy(f.tree.bricks(), f.button));
    EXPECT_EQ(f.picture_of(copy.id()), f.picture_of(f.button));
    EXPECT_FALSE(f(copy.id()).parent);
    EXPECT_EQ(testing::broken_links(f.tree.bricks(), f(copy.id())), "");
    // The copy's alert must be a new brick, not the original's id.
    const BrickId copied_alert = f(copy.id()).slot("onclick")->front();
    EXPECT_NE(copied_alert, f.alert);
    // Editing the copy must leave the original's picture unchanged.
    f.tree.write_prop(copied_alert, "msg", "changed");
    EXPECT_NE(f.picture_of(copy.id()), f.picture_of(f.button));
}

TEST(SearchTest, FindsByLabelOrTypeInEveryCategory) {
    Catalogue catalogue;
    // A default-built catalogue already answers for the built-in types, as the expectations below
    // show. Only the extension card is added.
    catalogue.add_type("ext-card", {EXTENSION_CAT, "卡片", {}, {}}, {}, nullptr);
    // Turns the type names from search_blocks into labels, keeping their order, so the order of
    // results is checked too.
    const auto labels = [&catalogue](std::string_view query) {
        std::vector<std::string> out;
        for (const auto& btype : search_blocks(catalogue, query)) out.push_back(catalogue.find(btype)->label);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(labels("选"), (V{"下拉选择", "选项"}));
    EXPECT_EQ(labels("BUTTON"), (V{"按钮"}));
    EXPECT_EQ(labels("ｂｕｔｔｏｎ"), (V{"按钮"})) << "full-width letters";
    EXPECT_EQ(labels("　h1　"), (V{"大标题"})) << "ideographic spaces at the ends";
    EXPECT_EQ(labels("卡"), (V{"卡片"})) << "extension blocks";
    EXPECT_EQ(labels("define-"), (V{"定义动画", "定义函数"}));
    EXPECT_EQ(labels("颜色"), (V{"文字颜色", "背景颜色", "改自己颜色"})) << "across categories";
    // The page type is never offered, even when its label matches.
    EXPECT_TRUE(labels("我的页面").empty()) << "the page is no block to add";
    EXPECT_TRUE(labels("   ").empty());
    EXPECT_TRUE(labels("没有这种").empty());

    // Pinyin without tones: the full readings or their initials.
    const auto finds = [&](std::string_view query, const std::string& label) {
        // Tests membership only, for short queries that match more than one label.
        const V found = labels(query);
        return std::find(found.begin(), found.end(), label) != found.end();
    };
    EXPECT_EQ(labels("anniu"), (V{"按钮"}));
    EXPECT_TRUE(finds("an", "按钮"));
    EXPECT_EQ(labels("dbt"), (V{"大标题"}));
    EXPECT_EQ(labels("DBT"), (V{"大标题"})) << "upper case too";
    EXPECT_TRUE(finds("xiala", "下拉选择"));
    EXPECT_TRUE(finds("kp", "卡片")) << "extension labels";
    EXPECT_TRUE(labels("zzzz").empty());
}

}  // namespace
}  // namespace tovani
