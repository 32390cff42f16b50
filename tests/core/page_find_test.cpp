// Finding a word on the page: what a query matches in one text, and the
// matching bricks of a tree in drawing order.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/page_find.h"
#include "editor/core/stage_order.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/mixed_page.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

struct SpanCase {
    const char* query;
    const char* text;
    std::optional<TextSpan> span;
};

TEST(PageFindTest, QueryFindsCaseWidthAndPinyinAndSaysWhere) {
    const SpanCase cases[] = {
        {"按钮", "红色按钮", TextSpan{6, 12}},
        {"HELLO", "say Hello", TextSpan{4, 9}},
        {"ａｂ", "xAB", TextSpan{1, 3}},          // full-width query, capitals in the text
        {"ab", "xＡＢ", TextSpan{1, 7}},          // full-width text
        {"anniu", "大按钮", TextSpan{3, 9}},      // full readings
        {"an niu", "大按钮", TextSpan{3, 9}},     // blanks in the query do not count
        {"DBT", "大标题！", TextSpan{0, 9}},      // initials, in capitals
        {"niu1", "按钮 1", TextSpan{3, 8}},      // digits stand for themselves
        {"anniu", "anniu", TextSpan{0, 5}},
        {"#e74c", "#E74C3C", TextSpan{0, 5}},
        {"lowo", "hello world", std::nullopt},   // ASCII texts have no readings
        {"xyz", "按钮", std::nullopt},
        {"按 钮", "按钮", std::nullopt},          // blanks count outside pinyin
        {"  ", "  ", std::nullopt},
        {"", "按钮", std::nullopt},
    };
    for (const SpanCase& c : cases) {
        const FindQuery query(c.query);
        EXPECT_EQ(query.span_in(c.text), c.span) << c.query << " in " << c.text;
        EXPECT_EQ(query.matches(c.text), c.span.has_value()) << c.query << " in " << c.text;
    }
}

// page > body: p "按钮在下面", button "点我", div > p "an apple"
struct SmallPage {
    BrickStore store;
    BrickId page, first, button, box, inner;

    SmallPage() {
        BrickBuilder builder(store);
        const Catalogue& cat = builtin_catalogue();
        page = builder.create(cat, "page");
        first = builder.create(cat, "p");
        builder.set_prop(first, "text", "按钮在下面");
        button = builder.create(cat, "button");
        box = builder.create(cat, "div");
        inner = builder.create(cat, "p");
        builder.set_prop(inner, "text", "an apple");
        builder.append_child(page, "body", first);
        builder.append_child(page, "body", button);
        builder.append_child(page, "body", box);
        builder.append_child(box, "body", inner);
    }
    FoundBricks find(const char* query, BrickId from) const {
        return *find_bricks(builtin_catalogue(), store, store.at(page), FindQuery(query), from);
    }
};

TEST(PageFindTest, ScanFindsLabelsAndValuesAndStartsAtOrAfterABrick) {
    const SmallPage small;
    // 按钮 is the button's label and in the first paragraph's text.
    struct StartCase {
        BrickId from;
        std::size_t start;
    };
    for (const StartCase& c : {StartCase{small.page, 0}, StartCase{small.first, 0}, StartCase{small.button, 1},
                               StartCase{small.box, 0} /* nothing after it: wraps */, StartCase{BrickId(), 0}}) {
        const FoundBricks found = small.find("anniu", c.from);
        EXPECT_EQ(found.bricks, (std::vector<BrickId>{small.first, small.button}));
        EXPECT_EQ(found.start, c.start);
    }
    // The first match after the start is told as soon as the scan meets it.
    for (const StartCase& c : {StartCase{small.first, 1}, StartCase{small.button, 1}, StartCase{small.box, 0}}) {
        std::vector<BrickId> told;
        find_bricks(builtin_catalogue(), small.store, small.store.at(small.page), FindQuery("anniu"), c.from, nullptr,
                    [&](BrickId brick) { told.push_back(brick); });
        EXPECT_EQ(told.size(), c.start);
        if (!told.empty()) EXPECT_EQ(told.front(), c.from);
    }
    EXPECT_EQ(small.find("AN APPLE", small.page).bricks, std::vector<BrickId>{small.inner});
    EXPECT_TRUE(small.find(" ", small.page).bricks.empty());

    const Brick& button = small.store.at(small.button);
    const auto in_label = find_in_brick(builtin_catalogue(), button, FindQuery("an"));
    ASSERT_TRUE(in_label);
    EXPECT_EQ(in_label->key, "");
    EXPECT_EQ(in_label->span, (TextSpan{0, 3}));
    const auto in_text = find_in_brick(builtin_catalogue(), button, FindQuery("点"));
    ASSERT_TRUE(in_text);
    EXPECT_EQ(in_text->key, "text");
    EXPECT_EQ(in_text->span, (TextSpan{0, 3}));
    EXPECT_FALSE(find_in_brick(builtin_catalogue(), button, FindQuery("apple")));
}

TEST(PageFindTest, ScanFollowsTheStagesOrderAndStopsWhenAsked) {
    BrickStore store;
    BrickBuilder builder(store);
    const BrickId page = trees::mixed_page(builder, 6000);
    const Catalogue& cat = builtin_catalogue();
    const FindQuery query("1");
    std::vector<BrickId> expected;
    for (BrickId id : stage_order(cat, store, store.at(page)))
        if (find_in_brick(cat, store.at(id), query)) expected.push_back(id);
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(find_bricks(cat, store, store.at(page), query, page)->bricks, expected);

    const std::atomic<bool> stop{true};
    EXPECT_FALSE(find_bricks(cat, store, store.at(page), query, page, &stop));
}

}  // namespace
}  // namespace tovani
