// The marks of a card (folded, switched off, a note): kept in the storage
// beside the bricks, seen by frozen copies as they were, carried by copies,
// gone with their brick; and the copy of a tree without its switched-off bricks.
#include <gtest/gtest.h>

#include "editor/core/brick_tree.h"
#include "editor/core/switched_off.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/tree_steps.h"

using tovani::testing::builtin_catalogue;
using tovani::testing::put;

namespace tovani {
namespace {

std::string marks(const BrickReader& bricks, BrickId id) {
    const Brick& b = bricks.at(id);
    const std::string* note = bricks.comment(b);
    return std::string(b.collapsed ? "folded " : "") + (b.disabled ? "off " : "") + (note ? "note:" + *note : "");
}

// The types of the subtree, depth first.
std::string types(const BrickReader& bricks, const Brick& b) {
    std::string out = b.btype;
    for (const auto& [name, children] : b.slots) {
        if (children.empty()) continue;
        out += " " + name + "[";
        for (BrickId child : children) out += types(bricks, bricks.at(child)) + ",";
        out += "]";
    }
    return out;
}

TEST(CardMarks, FrozenCopiesKeepTheMarksTheyHadAndNotesGoWithTheirBrick) {
    BrickTree tree(builtin_catalogue());
    const BrickId div = put(tree, tree.root_id(), "body", "div");
    const BrickId p = put(tree, div, "body", "p");
    // More bricks than a page of storage, so notes live on several pages.
    for (int i = 0; i < 600; ++i) put(tree, tree.root_id(), "body", "br");
    const BrickId last = put(tree, tree.root_id(), "body", "br");

    tree.set_collapsed(div, true);
    tree.set_comment(div, "先做这一块");
    tree.set_comment(last, "最后");
    tree.set_disabled(p, true);
    const FrozenPtr before = tree.freeze();

    tree.set_collapsed(div, false);
    tree.set_comment(div, "改过了");
    tree.set_disabled(p, false);
    EXPECT_EQ(marks(*before, div), "folded note:先做这一块");
    EXPECT_EQ(marks(*before, p), "off ");
    EXPECT_EQ(marks(tree.bricks(), div), "note:改过了");
    EXPECT_EQ(marks(tree.bricks(), p), "");
    EXPECT_EQ(marks(tree.bricks(), last), "note:最后");

    tree.set_comment(div, "");
    EXPECT_EQ(marks(tree.bricks(), div), "") << "an empty note is no note";

    // A copy carries the marks; a freed brick's note goes with it.
    tree.set_disabled(div, true);
    tree.set_comment(p, "里面");
    const BrickId copy = tree.builder().copy(tree.bricks(), div);
    EXPECT_EQ(marks(tree.bricks(), copy), "off ");
    EXPECT_EQ(marks(tree.bricks(), tree.at(copy).slot("body")->at(0)), "note:里面");
    EXPECT_TRUE(tree.bricks().any_disabled());
    { DetachedSubtree gone = tree.take(div); }
    { DetachedSubtree gone = tree.detached(copy); }
    EXPECT_FALSE(tree.bricks().any_disabled()) << "the freed bricks took their marks along";
}

TEST(CardMarks, TheTreeWithoutSwitchedOffBricksLeavesThemAndTheirInsidesOut) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId div = put(tree, root, "body", "div");
    const BrickId inner = put(tree, div, "body", "p");
    put(tree, div, "body", "span");
    const BrickId button = put(tree, root, "body", "button");
    const BrickId alert = put(tree, button, "onclick", "alert");
    put(tree, button, "onclick", "wait");
    const std::string whole = types(tree.bricks(), tree.root());
    EXPECT_EQ(without_disabled(tree.bricks(), root), nullptr) << "nothing switched off: no copy";

    tree.set_disabled(inner, true);
    tree.set_disabled(alert, true);
    // A switched-off brick held out of the page (by the history) counts for nothing.
    DetachedSubtree held = tree.create("h1");
    tree.builder().bricks().set_disabled(held.id(), true);

    const FrozenPtr shown = without_disabled(tree.bricks(), root);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(types(*shown, shown->root()), "page body[div body[span,],button onclick[wait,],]");
    EXPECT_EQ(types(tree.bricks(), tree.root()), whole) << "the tree itself keeps them";

    tree.set_disabled(inner, false);
    tree.set_disabled(alert, false);
    tree.set_disabled(div, true);
    const FrozenPtr without_div = without_disabled(tree.bricks(), root);
    EXPECT_EQ(types(*without_div, without_div->root()), "page body[button onclick[alert,wait,],]");
}

}  // namespace
}  // namespace tovani
