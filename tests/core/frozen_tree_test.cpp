// Frozen copies: equal to the tree when made, untouched by later edits, and
// sharing every subtree that an edit did not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/core/frozen_tree.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/tree_picture.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::picture;

// page.body: [div{body: [p, span]}, h1, ul{items: [li]}]
struct Fixture {
    BrickTree tree{builtin_catalogue()};
    Brick& body_child(std::size_t i) { return *tree.root_brick()->slot("body")->at(i); }
    Fixture() {
        Brick& root = *tree.root_brick();
        for (const char* type : {"div", "h1", "ul"}) tree.apply(tree.plan_add_to_slot(root, "body", type));
        tree.apply(tree.plan_add_to_slot(body_child(0), "body", "p"));
        tree.apply(tree.plan_add_to_slot(body_child(0), "body", "span"));
        tree.apply(tree.plan_add_to_slot(body_child(2), "items", "li"));
    }
};

struct EditCase {
    const char* name;
    std::function<void(Fixture&)> edit;
    std::vector<std::size_t> untouched;  // body children whose frozen subtree the edit must not copy
};

class FrozenTreeTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FrozenTreeTest, AnEditCopiesOnlyItsPathAndLeavesEarlierCopiesAlone) {
    Fixture f;
    const BrickPtr before = freeze(*f.tree.root_brick());
    const std::string before_picture = picture(*before);
    EXPECT_EQ(before_picture, picture(*f.tree.root_brick()));
    EXPECT_EQ(freeze(*f.tree.root_brick()), before) << "nothing changed: the same copy";

    GetParam().edit(f);

    const BrickPtr after = freeze(*f.tree.root_brick());
    EXPECT_EQ(picture(*after), picture(*f.tree.root_brick())) << "the new copy is the tree as it is";
    EXPECT_EQ(picture(*before), before_picture) << "the earlier copy did not follow the edit";
    EXPECT_NE(after, before);
    const BrickList& old_body = *before->slot("body");
    const BrickList& new_body = *after->slot("body");
    for (std::size_t i : GetParam().untouched) {
        Brick& live = f.body_child(i);
        EXPECT_EQ(live.frozen, freeze(live));
        EXPECT_NE(std::find(old_body.begin(), old_body.end(), live.frozen), old_body.end())
            << "body child " << i << " is shared with the earlier copy";
        EXPECT_NE(std::find(new_body.begin(), new_body.end(), live.frozen), new_body.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FrozenTreeTest,
    ::testing::Values(
        EditCase{"PropertyDeepDown",
                 [](Fixture& f) { f.tree.write_prop(*f.body_child(0).slot("body")->at(0), "text", "新的"); },
                 {1, 2}},
        EditCase{"PropertyOfTheRoot", [](Fixture& f) { f.tree.write_prop(*f.tree.root_brick(), "bgcolor", "#FF0000"); },
                 {0, 1, 2}},
        EditCase{"Insert",
                 [](Fixture& f) { f.tree.insert(f.body_child(2), "items", 0, Brick::create(builtin_catalogue(), "li")); },
                 {0, 1}},
        EditCase{"Add",
                 [](Fixture& f) { f.tree.apply(f.tree.plan_add_to_slot(f.body_child(0), "body", "h2")); },
                 {1, 2}},
        EditCase{"Take", [](Fixture& f) { f.tree.take(*f.body_child(0).slot("body")->at(1)); }, {1, 2}},
        EditCase{"MoveWithin", [](Fixture& f) { f.tree.move_within(f.body_child(2), 0); }, {0, 1, 2}},
        EditCase{"MoveAcross",
                 [](Fixture& f) {
                     f.tree.move_to(*f.body_child(0).slot("body")->at(0), f.body_child(2), "items", 1);
                 },
                 {1}},
        EditCase{"ASubtreeTakenChangedAndPutBack",
                 [](Fixture& f) {
                     BrickPtr div = f.tree.take(f.body_child(0));
                     f.tree.write_prop(*div->slot("body")->at(1), "text", "改过");
                     f.tree.insert(*f.tree.root_brick(), "body", 2, div);
                 },
                 {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovani
