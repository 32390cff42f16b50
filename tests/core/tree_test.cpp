/*
 * Checks the brick tree through its public calls: a new tree starts with a selected page, bricks
 * are added with `put`, failed plans leave the tree and the selection as they were, subtrees are
 * taken out and the selection climbs out of them, and bricks move within their slot up to its
 * edges. It also checks root replacement, the name queries, and that ids of released bricks name
 * nothing and are never handed out again. `move` and `picture_of` wrap `moved_index` with
 * `move_within`, and the picture of the whole tree, so whole trees can be compared as strings
 * before and after an edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "tests/support/tree_picture.h"
#include "tests/support/tree_steps.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::picture;
using testing::put;

// Moves `brick` by `delta` within its slot; false when it cannot move.
bool move(BrickTree& tree, BrickId brick, int delta) {
    // `moved_index` gives the target index, or nothing when the brick would pass an edge of its
    // slot or has no slot (the root, as the moving test shows); `move_within` only ever runs with
    // a computed index.
    const auto to = moved_index(tree.bricks(), tree.at(brick), delta);
    if (to) tree.move_within(brick, *to);
    return to.has_value();
}

std::string picture_of(const BrickTree& tree) { return picture(tree.bricks(), tree.root()); }

TEST(TreeTest, StartsWithASelectedPage) {
    BrickTree tree(builtin_catalogue());
    EXPECT_EQ(tree.root().btype, "page");
    EXPECT_EQ(tree.selected_id(), tree.root_id());
}

TEST(TreeTest, AddingAppendsLinksAndSelects) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId first = put(tree, root, "body", "h1");
    // Setting the selection back to the root makes the last check show it moving from the root to
    // the second brick when that brick is added.
    tree.set_selected(root);
    const BrickId second = put(tree, root, "body", "p");
    const auto& body = *tree.root().slot("body");
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0], first);
    EXPECT_EQ(body[1], second);
    EXPECT_EQ(tree.at(second).parent, root);
    EXPECT_EQ(tree.bricks().parent_slot_name(tree.at(second)), "body");
    EXPECT_EQ(tree.selected_id(), second);
}

TEST(TreeTest, FailedAddsLeaveTreeAndSelectionAsTheyWere) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId h1 = put(tree, root, "body", "h1");
    const std::string before = picture_of(tree);

    EXPECT_THROW(tree.plan_add_to_slot(root, "nowhere", "p"), TovaniError);
    EXPECT_THROW(tree.plan_add_to_slot(root, "body", "marquee"), TovaniError);
    EXPECT_THROW(tree.plan_add_to_selected("marquee"), TovaniError);
    // An h1 has no "body" slot, so planning there throws, and the error's text must name the slot
    // that was asked for; without a throw the block checks nothing.
    try {
        tree.plan_add_to_slot(h1, "body", "p");
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("body"), std::string::npos) << e.what();
    }
    EXPECT_EQ(picture_of(tree), before);
    EXPECT_EQ(tree.selected_id(), h1);
}

TEST(TreeTest, RemovingMovesTheSelectionOutOfTheRemovedSubtree) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId div = put(tree, root, "body", "div");
    const BrickId inner = put(tree, div, "body", "section");
    const BrickId deep = put(tree, inner, "body", "p");
    const BrickId other = put(tree, root, "body", "h1");

    // The selection inside the removed subtree, at any depth: the parent.
    tree.set_selected(deep);
    // `take` hands the removed bricks back as a `DetachedSubtree`; the selection was on `deep`,
    // two levels below `inner`, and lands on `div`, the parent of the taken brick.
    const DetachedSubtree taken_inner = tree.take(inner);
    EXPECT_EQ(taken_inner.id(), inner);
    EXPECT_EQ(tree.selected_id(), div);
    EXPECT_TRUE(tree.at(div).slot("body")->empty());

    // The selected brick itself.
    const DetachedSubtree taken_div = tree.take(div);
    EXPECT_EQ(taken_div.id(), div);
    EXPECT_EQ(tree.selected_id(), root);

    // A brick elsewhere: the selection stays.
    const BrickId p = put(tree, root, "body", "p");
    EXPECT_EQ(tree.take(other).id(), other);
    EXPECT_EQ(tree.selected_id(), p);
    EXPECT_EQ(tree.root().slot("body")->size(), 1u);

    // The root is never taken.
    EXPECT_FALSE(tree.take(root));
    EXPECT_EQ(tree.root_id(), root);
}

TEST(TreeTest, MovingSwapsWithinTheSlotUpToItsEdges) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId a = put(tree, root, "body", "h1");
    const BrickId b = put(tree, root, "body", "h2");
    const BrickId c = put(tree, root, "body", "h3");
    const auto order = [&] {
        std::string s;
        for (BrickId x : *tree.root().slot("body")) s += tree.at(x).btype + " ";
        return s;
    };
    // `a` is first and cannot go back, `c` is last and cannot go forward, and the root has no slot
    // to move in.
    EXPECT_FALSE(move(tree, a, -1));
    EXPECT_FALSE(move(tree, c, +1));
    EXPECT_FALSE(move(tree, root, +1));
    EXPECT_EQ(order(), "h1 h2 h3 ");
    // With `a` at index 0, a step of +1 swaps it with h2, giving "h2 h1 h3"; `c` at index 2 then
    // moves by -1 to index 1, giving "h2 h3 h1".
    EXPECT_TRUE(move(tree, a, +1));
    EXPECT_EQ(order(), "h2 h1 h3 ");
    EXPECT_TRUE(move(tree, c, -1));
    EXPECT_EQ(order(), "h2 h3 h1 ");
    EXPECT_EQ(tree.selected_id(), c);  // moving never changes the selection
    (void)b;
}

TEST(TreeTest, ReplacingTheRootGivesAFreshSelectedPage) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    put(tree, root, "body", "p");
    tree.write_prop(root, "bgcolor", "#000000");

    // The old root comes back whole as a `DetachedSubtree`, and the "#000000" written on it does
    // not carry over: the fresh page shows its defaults.
    const DetachedSubtree old = tree.replace_root(tree.create("page"));
    EXPECT_EQ(old.id(), root);
    const Brick& fresh = tree.root();
    EXPECT_NE(fresh.id, root);
    EXPECT_EQ(tree.selected_id(), fresh.id);
    EXPECT_EQ(*fresh.prop("bgcolor"), "#ffffff");
    EXPECT_EQ(*fresh.prop("bgimage"), "");
    EXPECT_TRUE(fresh.slot("body")->empty());
}

TEST(TreeTest, NameQueriesKeepDuplicatesAndBlanksAndSkipEmptyNames) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const auto named = [&](BrickId parent, const char* slot, const char* btype, const char* name) {
        tree.write_prop(put(tree, parent, slot, btype), "name", name);
    };
    // "" is skipped, while "  " and the second "spin" are kept, which gives {"spin", "  ",
    // "spin"}.
    named(root, "animations", "define-anim", "spin");
    named(root, "animations", "define-anim", "");
    named(root, "animations", "define-anim", "  ");
    named(root, "animations", "define-anim", "spin");
    put(tree, root, "functions", "define-func");  // "sayHi"
    {
        // A function without a name, as a file can hold it.
        auto builder = tree.builder();
        // Copying every prop except "name" leaves the brick with no name prop at all, which
        // differs from an empty one; inserted at index 1, it is left out of `func_names`.
        const BrickId nameless = builder.create(builtin_catalogue(), "define-func");
        BrickProps::Map props;
        for (const auto& [key, value] : tree.at(nameless).props)
            if (key != "name") props.set(key, value);
        builder.set_props(nameless, std::move(props));
        tree.insert(root, "functions", 1, tree.detached(nameless));
    }
    // Only bricks in the root's "animations" slot count, so this define-anim does not show up in
    // `anim_names`.
    put(tree, root, "body", "define-anim");  // not in the animations slot: not listed

    const BrickId div = put(tree, root, "body", "div");
    put(tree, root, "body", "input");  // "输入框1"
    put(tree, div, "body", "input");   // "输入框1" again, nested
    named(div, "body", "input", "");
    named(div, "body", "input", "名字 框");

    EXPECT_EQ(tree.anim_names(), (std::vector<std::string>{"spin", "  ", "spin"}));
    EXPECT_EQ(tree.func_names(), (std::vector<std::string>{"sayHi"}));
    // Depth first, each brick before its children: the div's inputs come
    // before the input that follows the div in the page's body.
    EXPECT_EQ(tree.input_names(), (std::vector<std::string>{"输入框1", "名字 框", "输入框1"}));
}

// An undo step keeps a brick after the tree dropped it by its id: once the
// subtree is let go, the id names nothing, never another brick, and writing
// to it cannot reach the tree.
TEST(TreeTest, AnIdOfAGoneBrickNamesNothing) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId p = put(tree, root, "body", "p");
    const BrickId color = put(tree, p, "style", "text-color");
    // While `held` lives, the subtree's bricks can still be found by id but are not `contains`ed
    // in the page.
    DetachedSubtree held = tree.take(p);
    const std::string after_remove = picture_of(tree);
    EXPECT_FALSE(tree.contains(color));
    ASSERT_NE(tree.find(color), nullptr) << "the step still holds it";

    // Letting go of the subtree releases its bricks: `find` gives null, `write_prop` throws
    // `std::out_of_range`, and the picture of the tree stays as it was.
    held = DetachedSubtree();
    EXPECT_EQ(tree.find(color), nullptr);
    EXPECT_EQ(tree.find(p), nullptr);
    EXPECT_THROW(tree.write_prop(color, "color", "#E74C3C"), std::out_of_range);
    EXPECT_EQ(picture_of(tree), after_remove);

    // New bricks never take the ids of gone ones, also after a whole tree went.
    std::vector<BrickId> made;
    // 2000 ids go to bricks that later leave with the whole old tree; none of the 2000 ids made
    // after the replacement may equal them, `p` or `color`.
    for (int i = 0; i < 2000; ++i) made.push_back(put(tree, tree.root_id(), "body", "p"));
    const DetachedSubtree old_tree = tree.replace_root(tree.create("page"));
    for (int i = 0; i < 2000; ++i) {
        const BrickId fresh = put(tree, tree.root_id(), "body", "span");
        EXPECT_NE(fresh, p);
        EXPECT_NE(fresh, color);
        EXPECT_EQ(std::count(made.begin(), made.end(), fresh), 0);
    }
    // `old_tree` is still held, so its bricks can be reached by id even though the page no longer
    // contains them.
    EXPECT_EQ(tree.at(made.front()).btype, "p") << "the old tree is held, out of the page";
    EXPECT_FALSE(tree.contains(made.front()));
}

}  // namespace
}  // namespace tovani
