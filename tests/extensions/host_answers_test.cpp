// The editor's answers to the extension host's questions during a hook call:
// the host names bricks by id, and an id that names a brick it was not told
// of, or one that is gone, gets the empty answer, never another brick.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/extensions/host_answers.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/tree_steps.h"

namespace tovani {
namespace {

using testing::builtin_catalogue;
using testing::put;

// The node an answer frame carries (its length in front is skipped).
host::NodeInfo node_in(const std::string& frame) {
    host::Reader in(std::string_view(frame).substr(4));
    EXPECT_EQ(in.kind(), host::Kind::Node);
    host::NodeInfo node = in.node();
    in.end();
    return node;
}

std::uint32_t slot_count_in(const std::string& frame) {
    host::Reader in(std::string_view(frame).substr(4));
    EXPECT_EQ(in.kind(), host::Kind::Slots);
    return in.u32();
}

TEST(HostAnswers, OnlyBricksToldOfAndStillThereAreAnswered) {
    BrickTree tree(builtin_catalogue());
    const BrickId root = tree.root_id();
    const BrickId div = put(tree, root, "body", "div");
    const BrickId p = put(tree, div, "body", "p");
    const BrickId other = put(tree, root, "body", "h1");
    IssuedIds issued{div.value(), p.value()};  // as for a hook call on the div

    EXPECT_EQ(node_in(node_answer(tree.bricks(), issued, p.value())).btype, "p");
    EXPECT_EQ(issued.count(div.value()), 1u) << "its parent becomes known";
    // Never told of in this call: nothing, though the brick is there.
    EXPECT_EQ(node_in(node_answer(tree.bricks(), issued, other.value())).id, 0u);
    EXPECT_EQ(slot_count_in(slots_answer(tree.bricks(), issued, other.value())), 0u);

    // Removed, and the step that held it gone: its id names nothing, also
    // after a new brick took its place in the slot.
    {
        DetachedSubtree removed = tree.take(p);
    }
    const BrickId after = put(tree, div, "body", "p");
    ASSERT_NE(after, p);
    const host::NodeInfo gone = node_in(node_answer(tree.bricks(), issued, p.value()));
    EXPECT_EQ(gone.id, 0u);
    EXPECT_EQ(gone.btype, "");
    EXPECT_EQ(slot_count_in(slots_answer(tree.bricks(), issued, p.value())), 0u);
    EXPECT_EQ(issued.count(after.value()), 0u);

    // The slots of a brick told of name its children, which then are known.
    EXPECT_GT(slot_count_in(slots_answer(tree.bricks(), issued, div.value())), 0u);
    EXPECT_EQ(issued.count(after.value()), 1u);
    EXPECT_EQ(node_in(node_answer(tree.bricks(), issued, after.value())).id, after.value());
}

}  // namespace
}  // namespace tovani
