// The order of the stage's cards, walked a step at a time (the keyboard's
// ↑ and ↓) and as a whole.
#include <gtest/gtest.h>

#include "editor/core/catalogue.h"
#include "editor/core/stage_order.h"

#include <algorithm>
#include "tests/support/mixed_page.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

// A realistic page, plus a brick whose type has left the catalogue (its own
// slots show) and a declared slot that the file left out (shows empty).
BrickId awkward_page(BrickStore& store) {
    BrickBuilder builder(store);
    const BrickId page = trees::mixed_page(builder, 300);
    // Made in a catalogue that has the type; the walks use one without it.
    Catalogue with_box;
    with_box.add_type("x-box", BlockDef{"结构", "星框", {}, {{"inner", "里面", {"结构"}}, {"outer", "外面", {"结构"}}}}, {},
                      nullptr);
    const BrickId box = builder.create(with_box, "x-box");
    builder.append_child(box, "inner", builder.create(builtin_catalogue(), "p"));
    builder.append_child(box, "outer", builder.create(builtin_catalogue(), "hr"));
    builder.append_child(store.at(page).slot("body")->front(), "body", box);
    builder.append_child(page, "body", builder.make("div"));  // without its slots
    builder.append_child(page, "body", builder.create(builtin_catalogue(), "br"));
    return page;
}

TEST(StageOrderTest, StepsForwardAndBackVisitTheWholeOrder) {
    BrickStore store;
    const BrickId page = awkward_page(store);
    const std::vector<BrickId> order = stage_order(builtin_catalogue(), store, store.at(page));
    ASSERT_EQ(order.size(), store.subtree_size(page));
    ASSERT_EQ(order.front(), page);
    // Each card comes after its parent's.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(std::find(order.begin(), order.end(), store.at(order[i]).parent) - order.begin(), static_cast<long>(i));

    std::vector<BrickId> forward{page};
    while (const Brick* next = next_drawn(builtin_catalogue(), store, store.at(forward.back())))
        forward.push_back(next->id);
    EXPECT_EQ(forward, order);

    std::vector<BrickId> back{order.back()};
    while (const Brick* previous = previous_drawn(builtin_catalogue(), store, store.at(back.back())))
        back.push_back(previous->id);
    EXPECT_EQ(std::vector<BrickId>(back.rbegin(), back.rend()), order);
}

}  // namespace
}  // namespace tovani
