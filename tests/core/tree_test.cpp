#include <gtest/gtest.h>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "tests/support/tree_picture.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::picture;

// Adds `btype` to `slot` of `parent` and returns the new brick.
Brick& add(BrickTree& tree, Brick& parent, const std::string& slot, const std::string& btype) {
    tree.apply(tree.plan_add_to_slot(parent, slot, btype));
    return tree.selected();
}

// Moves `brick` by `delta` within its slot; false when it cannot move.
bool move(BrickTree& tree, Brick& brick, int delta) {
    const auto to = moved_index(brick, delta);
    if (to) tree.move_within(brick, *to);
    return to.has_value();
}

TEST(TreeTest, StartsWithASelectedPage) {
    BrickTree tree(builtin_catalogue());
    EXPECT_EQ(tree.root_brick()->btype, "page");
    EXPECT_EQ(&tree.selected(), tree.root_brick().get());
}

TEST(TreeTest, AddingAppendsLinksAndSelects) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    Brick& first = add(tree, root, "body", "h1");
    tree.set_selected(root);
    Brick& second = add(tree, root, "body", "p");
    const auto& body = *root.slot("body");
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0].get(), &first);
    EXPECT_EQ(body[1].get(), &second);
    EXPECT_EQ(second.parent, &root);
    EXPECT_EQ(second.parent_slot, "body");
    EXPECT_EQ(&tree.selected(), &second);
}

TEST(TreeTest, FailedAddsLeaveTreeAndSelectionAsTheyWere) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    Brick& h1 = add(tree, root, "body", "h1");
    const std::string before = picture(root);

    EXPECT_THROW(tree.plan_add_to_slot(root, "nowhere", "p"), TovaniError);
    EXPECT_THROW(tree.plan_add_to_slot(root, "body", "marquee"), TovaniError);
    EXPECT_THROW(tree.plan_add_to_selected("marquee"), TovaniError);
    try {
        tree.plan_add_to_slot(h1, "body", "p");
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("body"), std::string::npos) << e.what();
    }
    EXPECT_EQ(picture(root), before);
    EXPECT_EQ(&tree.selected(), &h1);
}

TEST(TreeTest, RemovingMovesTheSelectionOutOfTheRemovedSubtree) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    Brick& div = add(tree, root, "body", "div");
    Brick& inner = add(tree, div, "body", "section");
    Brick& deep = add(tree, inner, "body", "p");
    Brick& other = add(tree, root, "body", "h1");

    // The selection inside the removed subtree, at any depth: the parent.
    tree.set_selected(deep);
    EXPECT_EQ(tree.take(inner).get(), &inner);
    EXPECT_EQ(&tree.selected(), &div);
    EXPECT_TRUE(div.slot("body")->empty());

    // The selected brick itself.
    EXPECT_EQ(tree.take(div).get(), &div);
    EXPECT_EQ(&tree.selected(), &root);

    // A brick elsewhere: the selection stays.
    Brick& p = add(tree, root, "body", "p");
    EXPECT_EQ(tree.take(other).get(), &other);
    EXPECT_EQ(&tree.selected(), &p);
    EXPECT_EQ(root.slot("body")->size(), 1u);

    // The root is never taken.
    EXPECT_EQ(tree.take(root), nullptr);
    EXPECT_EQ(tree.root_brick().get(), &root);
}

TEST(TreeTest, MovingSwapsWithinTheSlotUpToItsEdges) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    Brick& a = add(tree, root, "body", "h1");
    Brick& b = add(tree, root, "body", "h2");
    Brick& c = add(tree, root, "body", "h3");
    const auto order = [&] {
        std::string s;
        for (const auto& x : *root.slot("body")) s += x->btype + " ";
        return s;
    };
    EXPECT_FALSE(move(tree, a, -1));
    EXPECT_FALSE(move(tree, c, +1));
    EXPECT_FALSE(move(tree, root, +1));
    EXPECT_EQ(order(), "h1 h2 h3 ");
    EXPECT_TRUE(move(tree, a, +1));
    EXPECT_EQ(order(), "h2 h1 h3 ");
    EXPECT_TRUE(move(tree, c, -1));
    EXPECT_EQ(order(), "h2 h3 h1 ");
    EXPECT_EQ(&tree.selected(), &c);  // moving never changes the selection
    (void)b;
}

TEST(TreeTest, ReplacingTheRootGivesAFreshSelectedPage) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    add(tree, root, "body", "p");
    root.props.set("bgcolor", "#000000");

    tree.replace_root(Brick::create(builtin_catalogue(), "page"));
    const Brick& fresh = *tree.root_brick();
    EXPECT_NE(&fresh, &root);
    EXPECT_EQ(&tree.selected(), &fresh);
    EXPECT_EQ(*fresh.prop("bgcolor"), "#ffffff");
    EXPECT_EQ(*fresh.prop("bgimage"), "");
    EXPECT_TRUE(fresh.slot("body")->empty());
}

TEST(TreeTest, NameQueriesKeepDuplicatesAndBlanksAndSkipEmptyNames) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    add(tree, root, "animations", "define-anim").props.set("name", "spin");
    add(tree, root, "animations", "define-anim").props.set("name", "");
    add(tree, root, "animations", "define-anim").props.set("name", "  ");
    add(tree, root, "animations", "define-anim").props.set("name", "spin");
    add(tree, root, "functions", "define-func");  // "sayHi"
    add(tree, root, "functions", "define-func").props.erase("name");
    add(tree, root, "body", "define-anim");  // not in the animations slot: not listed

    Brick& div = add(tree, root, "body", "div");
    add(tree, root, "body", "input");  // "输入框1"
    add(tree, div, "body", "input");   // "输入框1" again, nested
    add(tree, div, "body", "input").props.set("name", "");
    add(tree, div, "body", "input").props.set("name", "名字 框");

    EXPECT_EQ(tree.anim_names(), (std::vector<std::string>{"spin", "  ", "spin"}));
    EXPECT_EQ(tree.func_names(), (std::vector<std::string>{"sayHi"}));
    // Depth first, each brick before its children: the div's inputs come
    // before the input that follows the div in the page's body.
    EXPECT_EQ(tree.input_names(), (std::vector<std::string>{"输入框1", "名字 框", "输入框1"}));
}

// An undo step keeps a brick after the tree dropped it: writing through it
// must not reach the tree.
TEST(TreeTest, WritingThroughAStaleReferenceChangesNothing) {
    BrickTree tree(builtin_catalogue());
    Brick& root = *tree.root_brick();
    Brick& p = add(tree, root, "body", "p");
    Brick& color = add(tree, p, "style", "text-color");
    const BrickPtr held = color.shared_from_this();
    tree.take(p);
    const std::string after_remove = picture(root);

    held->props.set("color", "#E74C3C");
    EXPECT_EQ(picture(root), after_remove);
    EXPECT_FALSE(tree.contains(*held));

    // Likewise after the whole tree was replaced.
    Brick& q = add(tree, root, "body", "p");
    const BrickPtr held_q = q.shared_from_this();
    tree.replace_root(Brick::create(builtin_catalogue(), "page"));
    const std::string fresh = picture(*tree.root_brick());
    held_q->props.set("text", "changed");
    EXPECT_EQ(picture(*tree.root_brick()), fresh);
}

}  // namespace
}  // namespace tovani
