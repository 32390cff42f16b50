// The order of the stage's cards, walked a step at a time (the keyboard's
// ↑ and ↓) and as a whole.
#include <gtest/gtest.h>

#include "editor/core/catalogue.h"
#include "editor/core/stage_order.h"
#include "tests/support/mixed_page.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

// A realistic page, plus a brick whose type has left the catalogue (its own
// slots show) and a declared slot that the file left out (shows empty).
BrickPtr awkward_page() {
    BrickPtr page = trees::mixed_page(300);
    // Made in a catalogue that has the type; the walks use one without it.
    Catalogue with_box;
    with_box.add_type("x-box", BlockDef{"结构", "星框", {}, {{"inner", "里面", {"结构"}}, {"outer", "外面", {"结构"}}}}, {},
                      nullptr);
    BrickPtr box = Brick::create(with_box, "x-box");
    box->append_child("inner", Brick::create(builtin_catalogue(), "p"));
    box->append_child("outer", Brick::create(builtin_catalogue(), "hr"));
    page->slot("body")->front()->append_child("body", box);
    BrickPtr bare = Brick::create(builtin_catalogue(), "div");
    bare->slots = {};
    page->append_child("body", bare);
    page->append_child("body", Brick::create(builtin_catalogue(), "br"));
    return page;
}

TEST(StageOrderTest, StepsForwardAndBackVisitTheWholeOrder) {
    BrickPtr page = awkward_page();
    const std::vector<Brick*> order = stage_order(builtin_catalogue(), *page);
    ASSERT_EQ(order.size(), page->subtree_size());
    ASSERT_EQ(order.front(), page.get());
    // Each card comes after its parent's.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(std::find(order.begin(), order.end(), order[i]->parent) - order.begin(), static_cast<long>(i));

    std::vector<Brick*> forward{page.get()};
    while (Brick* next = next_drawn(builtin_catalogue(), *forward.back())) forward.push_back(next);
    EXPECT_EQ(forward, order);

    std::vector<Brick*> back{order.back()};
    while (Brick* previous = previous_drawn(builtin_catalogue(), *back.back())) back.push_back(previous);
    EXPECT_EQ(std::vector<Brick*>(back.rbegin(), back.rend()), order);
}

}  // namespace
}  // namespace tovani
