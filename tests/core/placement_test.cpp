/*
 * Checks where a palette block lands when added to the selection, one case per rule. Each Case
 * builds a tree, names bricks, and says which named brick and slot should receive the block.
 * Special parent names stand for a list or table made along the way, and an empty parent means a
 * notice with the tree unchanged. The second test pastes a detached subtree of the same type into
 * a twin tree and checks that its plan matches the palette plan. The fallback tests cover pasting
 * a page and a brick whose type was removed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "tests/support/tree_picture.h"
#include "tests/support/tree_steps.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::put;
using Named = std::map<std::string, BrickId>;

// Builds the starting tree of a case, selects a brick and names the bricks
// the expectation refers to ("page" is always the root).
using Setup = std::function<void(BrickTree&, Named&)>;

// Puts one brick of btype into the root's body and names it "sel".
Setup select_in_body(const std::string& btype) {
    return [btype](BrickTree& t, Named& n) { n["sel"] = put(t, t.root_id(), "body", btype); };
}

// One placement rule: how to build the tree, which block to add, and where it must end up.
struct Case {
    const char* description;
    Setup setup;
    const char* block;
    // Where the block must land: a named brick and its slot; "new-ul",
    // "new-table" for a container made on the way; empty for "will not fit".
    std::string parent;
    // The slot of the landing parent; empty when the block will not fit.
    std::string slot;
};

// Cases with an empty parent must give the style notice checked in the first test.
const Case kCases[] = {
    {"page + h1", [](BrickTree&, Named&) {}, "h1", "page", "body"},
    {"page + td goes straight into the body", [](BrickTree&, Named&) {}, "td", "page", "body"},
    {"page + alert", [](BrickTree&, Named&) {}, "alert", "page", "onload"},
    {"page + bold", [](BrickTree&, Named&) {}, "bold", "", ""},
    {"page + use-anim", [](BrickTree&, Named&) {}, "use-anim", "", ""},
    {"page + define-anim", [](BrickTree&, Named&) {}, "define-anim", "page", "animations"},
    {"page + define-func", [](BrickTree&, Named&) {}, "define-func", "page", "functions"},
    {"div + p", select_in_body("div"), "p", "sel", "body"},
    {"div + bold", select_in_body("div"), "bold", "sel", "style"},
    {"div + alert", select_in_body("div"), "alert", "sel", "hover"},
    {"button + alert", select_in_body("button"), "alert", "sel", "onclick"},
    {"h1 + p", select_in_body("h1"), "p", "page", "body"},
    {"h1 + bold", select_in_body("h1"), "bold", "sel", "style"},
    {"h1 + li makes a list", select_in_body("h1"), "li", "new-ul", "items"},
    {"h1 + td makes a table and a row", select_in_body("h1"), "td", "new-table", "cells"},
    {"h2 + td with a table elsewhere makes another table",
     [](BrickTree& t, Named& n) {
         // This table already has a row but is not selected, so td still gets a new table of its
         // own.
         BrickId table = put(t, t.root_id(), "body", "table");
         put(t, table, "rows", "tr");
         n["sel"] = put(t, t.root_id(), "body", "h2");
     },
     "td", "new-table", "cells"},
    {"h2 + tr goes into the first table of the body",
     [](BrickTree& t, Named& n) {
         // Two tables sit in the body; tr must choose the first.
         n["first"] = put(t, t.root_id(), "body", "table");
         put(t, t.root_id(), "body", "table");
         n["sel"] = put(t, t.root_id(), "body", "h2");
     },
     "tr", "first", "rows"},
    {"li in ul + li",
     [](BrickTree& t, Named& n) {
         n["ul"] = put(t, t.root_id(), "body", "ul");
         put(t, n["ul"], "items", "li");
     },
     "li", "ul", "items"},
    {"td in tr + td",
     [](BrickTree& t, Named& n) {
         BrickId table = put(t, t.root_id(), "body", "table");
         n["tr"] = put(t, table, "rows", "tr");
         // The row gets a cell before the case's td is added, so the new td must land after it.
         put(t, n["tr"], "cells", "td");
     },
     "td", "tr", "cells"},
    {"table + td goes straight into its rows", select_in_body("table"), "td", "sel", "rows"},
    {"option in select + option",
     [](BrickTree& t, Named& n) {
         n["select"] = put(t, t.root_id(), "body", "select");
         put(t, n["select"], "options", "option");
     },
     "option", "select", "options"},
    {"alert in onclick + alert",
     [](BrickTree& t, Named& n) {
         n["button"] = put(t, t.root_id(), "body", "button");
         put(t, n["button"], "onclick", "alert");
         // With two alerts and the first one selected, the new alert must still go to the end of
         // onclick.
         put(t, n["button"], "onclick", "alert");
         t.set_selected(t.at(n["button"]).slot("onclick")->front());
     },
     "alert", "button", "onclick"},
    {"alert in onclick + bold",
     [](BrickTree& t, Named& n) {
         n["button"] = put(t, t.root_id(), "body", "button");
         put(t, n["button"], "onclick", "alert");
     },
     "bold", "button", "style"},
    {"alert in onclick + p",
     [](BrickTree& t, Named& n) {
         n["button"] = put(t, t.root_id(), "body", "button");
         put(t, n["button"], "onclick", "alert");
     },
     "p", "page", "body"},
    {"if in onload + alert",
     [](BrickTree& t, Named& n) { n["if"] = put(t, t.root_id(), "onload", "if"); }, "alert", "if", "then"},
    {"if in onload + bold", [](BrickTree& t, Named&) { put(t, t.root_id(), "onload", "if"); }, "bold", "", ""},
    {"img in div + alert",
     [](BrickTree& t, Named& n) {
         n["div"] = put(t, t.root_id(), "body", "div");
         put(t, n["div"], "body", "img");
     },
     "alert", "div", "hover"},
    {"img in div + p",
     [](BrickTree& t, Named& n) {
         n["div"] = put(t, t.root_id(), "body", "div");
         put(t, n["div"], "body", "img");
     },
     "p", "page", "body"},
    {"tr in table + bold",
     [](BrickTree& t, Named& n) {
         n["table"] = put(t, t.root_id(), "body", "table");
         put(t, n["table"], "rows", "tr");
     },
     "bold", "table", "style"},
    {"define-anim + opacity",
     [](BrickTree& t, Named& n) { n["sel"] = put(t, t.root_id(), "animations", "define-anim"); }, "opacity",
     "sel", "from"},
    {"define-anim + alert",
     [](BrickTree& t, Named&) { put(t, t.root_id(), "animations", "define-anim"); }, "alert", "page", "onload"},
    {"br + bold", select_in_body("br"), "bold", "", ""},
    {"any brick + extension block", select_in_body("h1"), "ext-block", "page", "body"},
};

// Shown in test listings instead of the raw bytes of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.description; }

// The built-in types and one extension type.
const Catalogue& catalogue_with_extension() {
    // Built once and kept, so the reference stays valid for every case. The cases using built-in
    // types show that add_type keeps them.
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.add_type("ext-block", {EXTENSION_CAT, "扩展块", {}, {}}, {}, nullptr);
        return c;
    }();
    return catalogue;
}

// Plans a palette block and carries the plan out, as the document does.
// Returns the notice of a plan that found no place.
std::optional<Notice> add_to_selected(BrickTree& tree, const std::string& btype) {
    // The plan is either an Insertion to apply or a Notice saying why the block fits nowhere.
    PlacementPlan plan = tree.plan_add_to_selected(btype);
    if (auto* insertion = std::get_if<Insertion>(&plan)) {
        tree.apply(std::move(*insertion));
        return std::nullopt;
    }
    return std::get<Notice>(plan);
}

std::string picture_of(const BrickTree& tree) { return testing::picture(tree.bricks(), tree.root()); }

class PlacementTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlacementTest, BlockLandsWhereTheRulesSay) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.description);
    BrickTree tree(catalogue_with_extension());
    Named named{{"page", tree.root_id()}};
    c.setup(tree, named);
    // Snapshots taken so a refused plan can be shown to change nothing.
    const BrickId selected_before = tree.selected_id();
    const std::string before = picture_of(tree);
    const auto body_before = tree.root().slot("body")->size();

    const std::optional<Notice> notice = add_to_selected(tree, c.block);

    // A refusal must leave both the picture and the selection as they were.
    if (c.parent.empty()) {
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->title, "放不进去");
        EXPECT_EQ(notice->text, "样式积木要放到有「外观」槽的元素里。");
        EXPECT_EQ(picture_of(tree), before);
        EXPECT_EQ(tree.selected_id(), selected_before);
        return;
    }
    EXPECT_FALSE(notice);
    const BrickReader& bricks = tree.bricks();
    // After apply, the selection is the added block.
    const Brick& added = tree.selected();
    EXPECT_EQ(added.btype, c.block);
    ASSERT_TRUE(added.parent);
    const Brick& parent = tree.at(added.parent);
    EXPECT_EQ(bricks.parent_slot_name(added), c.slot);
    EXPECT_EQ(parent.slot(c.slot)->back(), added.id) << "appended at the end";

    const auto& body = *tree.root().slot("body");
    // A new list shows up as exactly one more body entry, the last one, and it is the block's
    // parent.
    if (c.parent == "new-ul") {
        ASSERT_EQ(body.size(), body_before + 1);
        EXPECT_EQ(added.parent, body.back());
        EXPECT_EQ(parent.btype, "ul");
    } else if (c.parent == "new-table") {
        // A new table has exactly one row, and that row is the block's parent.
        ASSERT_EQ(body.size(), body_before + 1);
        const Brick& table = tree.at(body.back());
        EXPECT_EQ(table.btype, "table");
        ASSERT_EQ(table.slot("rows")->size(), 1u);
        EXPECT_EQ(added.parent, table.slot("rows")->front());
        EXPECT_EQ(parent.parent, table.id);
        EXPECT_EQ(bricks.parent_slot_name(parent), "rows");
    } else {
        // named.at throws if a case names a brick its setup never made.
        EXPECT_EQ(added.parent, named.at(c.parent));
    }
}

// A pasted subtree follows the very same rules as a palette block of its
// type, and lands whole: the brick itself (not a copy), its children kept.
TEST_P(PlacementTest, PastedSubtreeLandsLikeAPaletteBlock) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.description);
    // Twin trees get the same setup, so both plans start from the same state.
    BrickTree palette_tree(catalogue_with_extension()), paste_tree(catalogue_with_extension());
    Named n1{{"page", palette_tree.root_id()}}, n2{{"page", paste_tree.root_id()}};
    c.setup(palette_tree, n1);
    c.setup(paste_tree, n2);
    PlacementPlan by_palette = palette_tree.plan_add_to_selected(c.block);

    auto builder = paste_tree.builder();
    // The pasted brick gets an extra property and, where it has a style slot, a bold child. These
    // extras must travel with it.
    const BrickId pasted = builder.create(catalogue_with_extension(), c.block);
    builder.set_prop(pasted, "mark", "kept");
    if (paste_tree.at(pasted).slot("style"))
        builder.append_child(pasted, "style", builder.create(builtin_catalogue(), "bold"));
    const std::string subtree_picture = testing::picture(paste_tree.bricks(), paste_tree.at(pasted));
    PlacementPlan by_paste = paste_tree.plan_paste(paste_tree.detached(pasted));

    // Both plans must be of the same kind, either both Notices or both Insertions.
    ASSERT_EQ(by_palette.index(), by_paste.index());
    if (const auto* notice = std::get_if<Notice>(&by_paste)) {
        EXPECT_EQ(notice->text, std::get<Notice>(by_palette).text);
        return;
    }
    // The id is read before apply takes the insertion by move.
    const BrickId placed = std::get<Insertion>(by_palette).select;
    paste_tree.apply(std::move(std::get<Insertion>(by_paste)));
    palette_tree.apply(std::move(std::get<Insertion>(by_palette)));
    EXPECT_EQ(paste_tree.selected_id(), pasted);
    EXPECT_EQ(testing::picture(paste_tree.bricks(), paste_tree.at(pasted)), subtree_picture);
    EXPECT_EQ(testing::broken_links(paste_tree.bricks(), paste_tree.root()), "");
    // Same place: the same tree once the pasted brick's extras are set aside.
    const BrickReader& a = palette_tree.bricks();
    const BrickReader& b = paste_tree.bricks();
    const Brick& by_hand = a.at(placed);
    const Brick& by_copy = b.at(pasted);
    EXPECT_EQ(a.parent_slot_name(by_hand), b.parent_slot_name(by_copy));
    EXPECT_EQ(a.parent_of(by_hand)->btype, b.parent_of(by_copy)->btype);
    EXPECT_EQ(a.index_in_parent(by_hand), b.index_in_parent(by_copy));
    // Example, page + h1: the palette tree has page and h1, 2 bricks; the pasted h1 with its bold
    // is 2; the paste tree has 1 + 2 = 3 = 2 + 2 - 1. The - 1 drops the pasted brick counted on
    // both sides.
    EXPECT_EQ(a.subtree_size(palette_tree.root_id()) + b.subtree_size(pasted) - 1, b.subtree_size(paste_tree.root_id()));
}

// Cases get index names such as case0, since descriptions are not valid test names.
INSTANTIATE_TEST_SUITE_P(Rules, PlacementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// A page fits no slot, so pasting one is refused and the body stays empty.
TEST(PlacementFallbackTest, APastedPageFitsNowhere) {
    BrickTree tree(builtin_catalogue());
    const PlacementPlan plan = tree.plan_paste(tree.create("page"));
    ASSERT_TRUE(std::holds_alternative<Notice>(plan));
    EXPECT_EQ(tree.root().slot("body")->size(), 0u);
}

TEST(PlacementFallbackTest, ABrickOfARemovedTypeTakesNothing) {
    Catalogue catalogue;
    // The type has one slot, kids, that takes one category.
    catalogue.add_type("gone", {EXTENSION_CAT, "走了", {}, {{"kids", "孩子", {"结构"}}}}, {}, nullptr);
    BrickTree tree(catalogue);
    tree.apply(tree.plan_add_to_slot(tree.root_id(), "body", "gone"));
    catalogue.remove_type("gone");
    const std::string before = picture_of(tree);
    // With the type gone, its brick takes nothing: adding p gives a notice and leaves the tree
    // unchanged.
    EXPECT_TRUE(add_to_selected(tree, "p"));
    EXPECT_EQ(picture_of(tree), before);
}

}  // namespace
}  // namespace tovani
