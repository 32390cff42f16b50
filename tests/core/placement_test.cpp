#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "tests/support/tree_picture.h"
#include "tests/support/tree_steps.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::put;
using Named = std::map<std::string, Brick*>;

// Builds the starting tree of a case, selects a brick and names the bricks
// the expectation refers to ("page" is always the root).
using Setup = std::function<void(BrickTree&, Named&)>;

Setup select_in_body(const std::string& btype) {
    return [btype](BrickTree& t, Named& n) { n["sel"] = &put(t, *t.root_brick(), "body", btype); };
}

struct Case {
    const char* description;
    Setup setup;
    const char* block;
    // Where the block must land: a named brick and its slot; "new-ul",
    // "new-table" for a container made on the way; empty for "will not fit".
    std::string parent;
    std::string slot;
};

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
         Brick& table = put(t, *t.root_brick(), "body", "table");
         put(t, table, "rows", "tr");
         n["sel"] = &put(t, *t.root_brick(), "body", "h2");
     },
     "td", "new-table", "cells"},
    {"h2 + tr goes into the first table of the body",
     [](BrickTree& t, Named& n) {
         n["first"] = &put(t, *t.root_brick(), "body", "table");
         put(t, *t.root_brick(), "body", "table");
         n["sel"] = &put(t, *t.root_brick(), "body", "h2");
     },
     "tr", "first", "rows"},
    {"li in ul + li",
     [](BrickTree& t, Named& n) {
         n["ul"] = &put(t, *t.root_brick(), "body", "ul");
         put(t, *n["ul"], "items", "li");
     },
     "li", "ul", "items"},
    {"td in tr + td",
     [](BrickTree& t, Named& n) {
         Brick& table = put(t, *t.root_brick(), "body", "table");
         n["tr"] = &put(t, table, "rows", "tr");
         put(t, *n["tr"], "cells", "td");
     },
     "td", "tr", "cells"},
    {"table + td goes straight into its rows", select_in_body("table"), "td", "sel", "rows"},
    {"option in select + option",
     [](BrickTree& t, Named& n) {
         n["select"] = &put(t, *t.root_brick(), "body", "select");
         put(t, *n["select"], "options", "option");
     },
     "option", "select", "options"},
    {"alert in onclick + alert",
     [](BrickTree& t, Named& n) {
         n["button"] = &put(t, *t.root_brick(), "body", "button");
         put(t, *n["button"], "onclick", "alert");
         put(t, *n["button"], "onclick", "alert");
         t.set_selected(*n["button"]->slot("onclick")->front());
     },
     "alert", "button", "onclick"},
    {"alert in onclick + bold",
     [](BrickTree& t, Named& n) {
         n["button"] = &put(t, *t.root_brick(), "body", "button");
         put(t, *n["button"], "onclick", "alert");
     },
     "bold", "button", "style"},
    {"alert in onclick + p",
     [](BrickTree& t, Named& n) {
         n["button"] = &put(t, *t.root_brick(), "body", "button");
         put(t, *n["button"], "onclick", "alert");
     },
     "p", "page", "body"},
    {"if in onload + alert",
     [](BrickTree& t, Named& n) { n["if"] = &put(t, *t.root_brick(), "onload", "if"); }, "alert", "if", "then"},
    {"if in onload + bold", [](BrickTree& t, Named&) { put(t, *t.root_brick(), "onload", "if"); }, "bold", "", ""},
    {"img in div + alert",
     [](BrickTree& t, Named& n) {
         n["div"] = &put(t, *t.root_brick(), "body", "div");
         put(t, *n["div"], "body", "img");
     },
     "alert", "div", "hover"},
    {"img in div + p",
     [](BrickTree& t, Named& n) {
         n["div"] = &put(t, *t.root_brick(), "body", "div");
         put(t, *n["div"], "body", "img");
     },
     "p", "page", "body"},
    {"tr in table + bold",
     [](BrickTree& t, Named& n) {
         n["table"] = &put(t, *t.root_brick(), "body", "table");
         put(t, *n["table"], "rows", "tr");
     },
     "bold", "table", "style"},
    {"define-anim + opacity",
     [](BrickTree& t, Named& n) { n["sel"] = &put(t, *t.root_brick(), "animations", "define-anim"); }, "opacity",
     "sel", "from"},
    {"define-anim + alert",
     [](BrickTree& t, Named&) { put(t, *t.root_brick(), "animations", "define-anim"); }, "alert", "page", "onload"},
    {"br + bold", select_in_body("br"), "bold", "", ""},
    {"any brick + extension block", select_in_body("h1"), "ext-block", "page", "body"},
};

// Shown in test listings instead of the raw bytes of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.description; }

// The built-in types and one extension type.
const Catalogue& catalogue_with_extension() {
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.add_type("ext-block", {EXTENSION_CAT, "扩展块", {}, {}}, {}, nullptr);
        return c;
    }();
    return catalogue;
}

// Plans a palette block and carries the plan out, as the document does.
PlacementPlan add_to_selected(BrickTree& tree, const std::string& btype) {
    PlacementPlan plan = tree.plan_add_to_selected(btype);
    if (auto* insertion = std::get_if<Insertion>(&plan)) tree.apply(*insertion);
    return plan;
}

class PlacementTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlacementTest, BlockLandsWhereTheRulesSay) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.description);
    BrickTree tree(catalogue_with_extension());
    Named named{{"page", tree.root_brick().get()}};
    c.setup(tree, named);
    Brick& selected_before = tree.selected();
    const std::string before = testing::picture(*tree.root_brick());
    const auto body_before = tree.root_brick()->slot("body")->size();

    const PlacementPlan outcome = add_to_selected(tree, c.block);
    const Notice* notice = std::get_if<Notice>(&outcome);

    if (c.parent.empty()) {
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->title, "放不进去");
        EXPECT_EQ(notice->text, "样式积木要放到有「外观」槽的元素里。");
        EXPECT_EQ(testing::picture(*tree.root_brick()), before);
        EXPECT_EQ(&tree.selected(), &selected_before);
        return;
    }
    EXPECT_FALSE(notice);
    Brick& added = tree.selected();
    EXPECT_EQ(added.btype, c.block);
    ASSERT_NE(added.parent, nullptr);
    EXPECT_EQ(added.parent_slot, c.slot);
    EXPECT_EQ(added.parent->slot(c.slot)->back().get(), &added) << "appended at the end";

    const auto& body = *tree.root_brick()->slot("body");
    if (c.parent == "new-ul") {
        ASSERT_EQ(body.size(), body_before + 1);
        EXPECT_EQ(added.parent, body.back().get());
        EXPECT_EQ(added.parent->btype, "ul");
    } else if (c.parent == "new-table") {
        ASSERT_EQ(body.size(), body_before + 1);
        const Brick& table = *body.back();
        EXPECT_EQ(table.btype, "table");
        ASSERT_EQ(table.slot("rows")->size(), 1u);
        EXPECT_EQ(added.parent, table.slot("rows")->front().get());
        EXPECT_EQ(added.parent->parent, &table);
        EXPECT_EQ(added.parent->parent_slot, "rows");
    } else {
        EXPECT_EQ(added.parent, named.at(c.parent));
    }
}

// A pasted subtree follows the very same rules as a palette block of its
// type, and lands whole: the brick itself (not a copy), its children kept.
TEST_P(PlacementTest, PastedSubtreeLandsLikeAPaletteBlock) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.description);
    BrickTree palette_tree(catalogue_with_extension()), paste_tree(catalogue_with_extension());
    Named n1{{"page", palette_tree.root_brick().get()}}, n2{{"page", paste_tree.root_brick().get()}};
    c.setup(palette_tree, n1);
    c.setup(paste_tree, n2);
    const PlacementPlan by_palette = palette_tree.plan_add_to_selected(c.block);

    BrickPtr subtree = Brick::create(catalogue_with_extension(), c.block);
    subtree->props.set("mark", "kept");
    if (subtree->slot("style")) subtree->append_child("style", Brick::create(builtin_catalogue(), "bold"));
    const std::string subtree_picture = testing::picture(*subtree);
    Brick* pasted = subtree.get();
    const PlacementPlan by_paste = paste_tree.plan_paste(std::move(subtree));

    ASSERT_EQ(by_palette.index(), by_paste.index());
    if (const auto* notice = std::get_if<Notice>(&by_paste)) {
        EXPECT_EQ(notice->text, std::get<Notice>(by_palette).text);
        return;
    }
    paste_tree.apply(std::get<Insertion>(by_paste));
    palette_tree.apply(std::get<Insertion>(by_palette));
    EXPECT_EQ(&paste_tree.selected(), pasted);
    EXPECT_EQ(testing::picture(*pasted), subtree_picture);
    EXPECT_EQ(testing::broken_links(*paste_tree.root_brick()), "");
    // Same place: the same tree once the pasted brick's extras are set aside.
    const Insertion& placed = std::get<Insertion>(by_palette);
    EXPECT_EQ(placed.select->parent_slot, pasted->parent_slot);
    EXPECT_EQ(placed.select->parent->btype, pasted->parent->btype);
    EXPECT_EQ(placed.select->index_in_parent(), pasted->index_in_parent());
    EXPECT_EQ(palette_tree.root_brick()->subtree_size() + pasted->subtree_size() - 1,
              paste_tree.root_brick()->subtree_size());
}

INSTANTIATE_TEST_SUITE_P(Rules, PlacementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(PlacementFallbackTest, APastedPageFitsNowhere) {
    BrickTree tree(builtin_catalogue());
    const PlacementPlan plan = tree.plan_paste(Brick::create(builtin_catalogue(), "page"));
    ASSERT_TRUE(std::holds_alternative<Notice>(plan));
    EXPECT_EQ(tree.root_brick()->slot("body")->size(), 0u);
}

TEST(PlacementFallbackTest, ABrickOfARemovedTypeTakesNothing) {
    Catalogue catalogue;
    catalogue.add_type("gone", {EXTENSION_CAT, "走了", {}, {{"kids", "孩子", {"结构"}}}}, {}, nullptr);
    BrickTree tree(catalogue);
    tree.apply(tree.plan_add_to_slot(*tree.root_brick(), "body", "gone"));
    catalogue.remove_type("gone");
    const std::string before = testing::picture(*tree.root_brick());
    const PlacementPlan outcome = add_to_selected(tree, "p");
    EXPECT_TRUE(std::holds_alternative<Notice>(outcome));
    EXPECT_EQ(testing::picture(*tree.root_brick()), before);
}

}  // namespace
}  // namespace tovani
