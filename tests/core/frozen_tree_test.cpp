// Frozen copies: equal to the tree when made, untouched by later edits, and
// sharing every page of bricks that an edit did not reach.
#include <gtest/gtest.h>

#include <functional>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/tree_picture.h"
#include "tests/support/tree_steps.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::picture;
using testing::put;

// page.body: [div{body: [p, span]}, h1, ul{items: [li]}, section{body: 3,000 paragraphs}]:
// several pages of bricks.
struct Fixture {
    // Every fixture has its own tree, built on the shared built-in catalogue.
    BrickTree tree{builtin_catalogue()};
    BrickId body_child(std::size_t i) const { return tree.root().slot("body")->at(i); }
    // inner(i, j) is the j-th child in a slot of the i-th body child; for example, inner(3, 1500)
    // is the 1501st paragraph of the section.
    BrickId inner(std::size_t i, std::size_t j, const char* slot = "body") const {
        return tree.at(body_child(i)).slot(slot)->at(j);
    }
    // The children are added in order, so body indices 0 to 3 are div, h1, ul and section. The
    // 3000 paragraphs spread the bricks over many storage pages, and the test expects at least
    // six.
    Fixture() {
        const BrickId root = tree.root_id();
        for (const char* type : {"div", "h1", "ul", "section"}) put(tree, root, "body", type);
        put(tree, body_child(0), "body", "p");
        put(tree, body_child(0), "body", "span");
        put(tree, body_child(2), "items", "li");
        for (int i = 0; i < 3000; ++i) put(tree, body_child(3), "body", "p");
    }
};

// How many pages of `after` are not those of `before`.
std::size_t copied_pages(const BrickReader& before, const BrickReader& after) {
    // A page counts as copied when it is present in after and is either past before's page count
    // or a different pointer than before's. Equal pointers mean the page is shared, and null
    // entries in after are not counted.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < after.pages().size(); ++i)
        if (after.pages()[i] && (i >= before.pages().size() || before.pages()[i] != after.pages()[i])) ++copied;
    return copied;
}

struct EditCase {
    const char* name;
    std::function<void(Fixture&)> edit;
};

// Each EditCase runs as its own test, and its name becomes the test's suffix.
class FrozenTreeTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FrozenTreeTest, AnEditCopiesOnlyItsPagesAndLeavesEarlierCopiesAlone) {
    Fixture f;
    const FrozenPtr before = f.tree.freeze();
    const std::string before_picture = picture(*before, before->root());
    EXPECT_EQ(before_picture, picture(f.tree.bricks(), f.tree.root()));
    // Freezing again with no edit must reuse every page, so the count is 0.
    EXPECT_EQ(copied_pages(*before, *f.tree.freeze()), 0u) << "nothing changed: the same pages";

    GetParam().edit(f);

    const FrozenPtr after = f.tree.freeze();
    EXPECT_EQ(picture(*after, after->root()), picture(f.tree.bricks(), f.tree.root()))
        << "the new copy is the tree as it is";
    EXPECT_EQ(picture(*before, before->root()), before_picture) << "the earlier copy did not follow the edit";
    EXPECT_GE(before->pages().size(), 6u);
    // With at least six pages in all, a limit of three copied pages shows that each edit copied
    // only part of the storage.
    EXPECT_LE(copied_pages(*before, *after), 3u) << "an edit copies the pages it wrote, not the tree";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FrozenTreeTest,
    ::testing::Values(
        EditCase{"PropertyDeepDown", [](Fixture& f) { f.tree.write_prop(f.inner(0, 0), "text", "新的"); }},
        EditCase{"PropertyOfTheRoot", [](Fixture& f) { f.tree.write_prop(f.tree.root_id(), "bgcolor", "#FF0000"); }},
        EditCase{"PropertyAmongThousands", [](Fixture& f) { f.tree.write_prop(f.inner(3, 1500), "text", "改"); }},
        EditCase{"Insert", [](Fixture& f) { f.tree.insert(f.body_child(2), "items", 0, f.tree.create("li")); }},
        EditCase{"Add", [](Fixture& f) { f.tree.apply(f.tree.plan_add_to_slot(f.body_child(0), "body", "h2")); }},
        EditCase{"Take", [](Fixture& f) { (void)f.tree.take(f.inner(0, 1)); }},
        EditCase{"MoveWithin", [](Fixture& f) { f.tree.move_within(f.body_child(2), 0); }},
        EditCase{"MoveAcross", [](Fixture& f) { f.tree.move_to(f.inner(0, 0), f.body_child(2), "items", 1); }},
        EditCase{"ASubtreeTakenChangedAndPutBack",
                 [](Fixture& f) {
                     // The div is detached, one of its inner paragraphs is written while it is out
                     // of the page, and it is then put back at body index 2. The copy-on-write
                     // limit must still hold across all three steps.
                     DetachedSubtree div = f.tree.take(f.body_child(0));
                     f.tree.write_prop(f.tree.at(div.id()).slot("body")->at(1), "text", "改过");
                     f.tree.insert(f.tree.root_id(), "body", 2, std::move(div));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A frozen copy outlives the tree's changes of whole pages: a subtree that
// filled pages of its own is freed while the copy still reads it.
TEST(FrozenTreeTest, ACopyKeepsBricksThatTheTreeFreed) {
    Fixture f;
    const FrozenPtr before = f.tree.freeze();
    const std::string before_picture = picture(*before, before->root());
    // The section carries its 3000 paragraphs out with it; the first paragraph's id is kept to
    // look up after the section is freed.
    DetachedSubtree section = f.tree.take(f.body_child(3));
    const BrickId first = f.tree.at(section.id()).slot("body")->front();
    // Assigning an empty DetachedSubtree ends the old one, which frees its bricks, so the tree no
    // longer finds them; the earlier frozen copy must still draw them.
    section = DetachedSubtree();
    EXPECT_EQ(f.tree.find(first), nullptr);
    EXPECT_EQ(picture(*before, before->root()), before_picture);
    // The freed whole pages are handed over through take_released, while the frozen copy still
    // refers to them.
    EXPECT_FALSE(f.tree.take_released().empty()) << "whole pages go off to be dropped elsewhere";
}

}  // namespace
}  // namespace tovani
