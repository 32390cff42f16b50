/*
 * Tests the Catalogue: the size and order of its built-in tables, the per-category lists the
 * palette shows, and which types end with the mouse-event slots. It also checks how a new brick's
 * property defaults are resolved. Extension types are added and removed to check that the change
 * listener fires once for each real change, or once for a whole ChangeBatch. A duplicate
 * registration must be refused with nothing altered, and extension-defined kinds must get their
 * kind defaults. Each test builds a fresh Catalogue, which already holds the built-in types.
 */
#include <gtest/gtest.h>

#include "editor/core/brick.h"
#include "editor/core/brick_builder.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {
namespace {

// Each test has a catalogue of its own.
class CatalogueTest : public ::testing::Test {
protected:
    Catalogue catalogue;
    // blocks() is the keyed, ordered table the assertions walk and index.
    const IndexedOrderedMap<BlockDef>& blocks() const { return catalogue.blocks(); }
    void add(const std::string& btype, BlockDef def, TypeDefaults defaults = {}) {
        catalogue.add_type(btype, std::move(def), std::move(defaults), nullptr);
    }
};

TEST_F(CatalogueTest, BuiltInTablesHaveTheirSizes) {
    EXPECT_EQ(blocks().size(), 48u);
    std::size_t with_defaults = 0;
    // The comparison gives a bool counted as 0 or 1, so this counts the types that have a defaults
    // entry: 34 of the 48.
    for (const auto& [btype, def] : blocks()) with_defaults += catalogue.defaults(btype) != nullptr;
    EXPECT_EQ(with_defaults, 34u);
    EXPECT_EQ(catalogue.categories().size(), 5u);
    EXPECT_EQ(KIND_DEFAULT.size(), 12u);
    EXPECT_EQ(PALETTE.size(), 10u);
    EXPECT_EQ(blocks().begin()->first, "page");
    // The ordered map's iterators allow end() - 1 to reach the last registered type.
    EXPECT_EQ((blocks().end() - 1)->first, "define-func");
    for (const auto& [btype, def] : blocks())
        EXPECT_NE(catalogue.category_colour(def.cat), EXTENSION_CAT_COLOR) << btype;
    EXPECT_TRUE(catalogue.extension_records().empty());
}

TEST_F(CatalogueTest, PaletteListsPerCategoryInCatalogueOrder) {
    struct Expect {
        const char* cat;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // The counts add up to 47, one less than the 48 types: "page" is in no palette list, as the
    // inner loop checks.
    const Expect cases[] = {
        {"结构", 21, "方框", "选项"},
        {"样式", 12, "文字颜色", "应用动画"},
        {"动作", 12, "弹窗", "调用函数"},
        {"动画", 1, "定义动画", "定义动画"},
        {"函数", 1, "定义函数", "定义函数"},
    };
    for (const auto& c : cases) {
        const auto types = catalogue.types_in_category(c.cat);
        ASSERT_EQ(types.size(), c.count) << c.cat;
        EXPECT_EQ(blocks().at(types.front()).label, c.first) << c.cat;
        EXPECT_EQ(blocks().at(types.back()).label, c.last) << c.cat;
        for (const auto& t : types) EXPECT_NE(t, "page");
    }
}

TEST_F(CatalogueTest, MouseEventSlotsEndExactlyTheHoverTypes) {
    for (const auto& [btype, def] : blocks()) {
        const auto n = def.slots.size();
        // n >= 2 guards the n - 2 index for types with fewer slots.
        const bool ends_with_events = n >= 2 && def.slots[n - 2].name == "hover" && def.slots[n - 1].name == "leave";
        // The check runs both ways: a type ends with hover then leave exactly when it is in
        // HOVER_TAGS.
        EXPECT_EQ(ends_with_events, HOVER_TAGS.count(btype) == 1) << btype;
    }
}

TEST_F(CatalogueTest, DefaultsComeFromTheTypeThenTheKind) {
    struct Case {
        const char* btype;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"text-color", "color", "#3498DB"},   {"font-size", "size", "18px"},      {"radius", "size", "6px"},
        {"page", "bgcolor", "#ffffff"},       {"page", "bgimage", ""},            {"input", "placeholder", "请输入..."},
        {"use-anim", "name", "fadeIn"},       {"use-anim", "loop", "无限"},       {"set-color", "color", "#E74C3C"},
        {"a", "href", DEFAULT_LINK_URL},      {"goto", "url", DEFAULT_LINK_URL},  {"img", "src", DEFAULT_IMAGE_URL},
        {"video", "src", DEFAULT_VIDEO_URL},  {"opacity", "value", "100"},        {"if", "op", ">"},
    };
    BrickStore store;
    BrickBuilder builder(store);
    for (const auto& c : cases) {
        const Brick* brick = &store.at(builder.create(catalogue, c.btype));
        // prop gives a pointer-like result that is empty when the key is missing, so it is
        // asserted before it is dereferenced.
        ASSERT_TRUE(brick->prop(c.key)) << c.btype << "." << c.key;
        EXPECT_EQ(*brick->prop(c.key), c.value) << c.btype << "." << c.key;
    }
    // rfind with start position 0 can only match at the front, so comparing with 0 tests "starts
    // with".
    EXPECT_EQ(DEFAULT_LINK_URL.rfind("https://", 0), 0u);
    EXPECT_EQ(DEFAULT_IMAGE_URL.rfind("https://", 0), 0u);
    EXPECT_EQ(DEFAULT_VIDEO_URL.rfind("https://", 0), 0u);
}

TEST_F(CatalogueTest, AddingAppendsTypeAndNewCategory) {
    int announced = 0;
    catalogue.set_change_listener([&] { ++announced; });
    // Three adds give three announcements. "扩展" is new, so it is appended as the sixth category
    // with colour #95A5A6, while "ext-b" goes to the end of the existing 结构 list.
    add("ext-a", {"扩展", "A", {}, {}});
    add("ext-b", {"结构", "B", {}, {}});
    add("ext-c", {"扩展", "C", {}, {}});
    EXPECT_EQ(announced, 3);
    EXPECT_EQ((blocks().end() - 1)->first, "ext-c");
    ASSERT_EQ(catalogue.categories().size(), 6u);
    EXPECT_EQ(catalogue.categories().back(), (std::pair<std::string, std::string>{"扩展", "#95A5A6"}));
    EXPECT_EQ(catalogue.category_colour("扩展"), "#95A5A6");
    EXPECT_EQ(catalogue.types_in_category("结构").back(), "ext-b");

    // Removed and added again: back at the end; the category stays.
    EXPECT_TRUE(catalogue.remove_type("ext-a"));
    EXPECT_FALSE(catalogue.contains("ext-a"));
    EXPECT_EQ(catalogue.defaults("ext-a"), nullptr);
    EXPECT_EQ(catalogue.categories().size(), 6u);
    add("ext-a", {"扩展", "A", {}, {}});
    EXPECT_EQ((blocks().end() - 1)->first, "ext-a");
    EXPECT_EQ(announced, 5);

    // Built-in types are not removed; another catalogue never saw any of it.
    EXPECT_FALSE(catalogue.remove_type("div"));
    EXPECT_FALSE(catalogue.remove_type("nothing"));
    EXPECT_EQ(announced, 5);
    // A new Catalogue starts from the built-ins alone and shares nothing with this one.
    EXPECT_FALSE(Catalogue().contains("ext-a"));
}

TEST_F(CatalogueTest, ABatchAnnouncesOnceAndOnlyWhenSomethingChanged) {
    int announced = 0;
    catalogue.set_change_listener([&] { ++announced; });
    {
        // While the batch lives the listener is held back; when it is destroyed the listener is
        // called once for both adds. A batch in which nothing changed calls it not at all.
        const Catalogue::ChangeBatch batch(catalogue);
        add("ext-a", {"扩展", "A", {}, {}});
        add("ext-b", {"扩展", "B", {}, {}});
        EXPECT_EQ(announced, 0);
    }
    EXPECT_EQ(announced, 1);
    { const Catalogue::ChangeBatch nothing(catalogue); }
    EXPECT_EQ(announced, 1);
}

TEST_F(CatalogueTest, RegisteringAnExistingTypeIsRefusedAndChangesNothing) {
    const auto blocks_before = blocks().keys();
    try {
        // The refusal must leave everything as it was: same keys, same label for div, and no "新类别"
        // category.
        add("div", {"新类别", "X", {}, {}});
        FAIL() << "expected a refusal";
    } catch (const TovaniError& e) {
        EXPECT_STREQ(e.what(), "积木类型已存在：div");
    }
    EXPECT_EQ(blocks().keys(), blocks_before);
    EXPECT_EQ(blocks().at("div").label, "方框");
    EXPECT_EQ(catalogue.categories().size(), 5u);
}

TEST_F(CatalogueTest, ExtensionDefaultsAndKindDefaults) {
    // Kinds text, number, funcname and url are given one explicit default ("n" = 42) and one for a
    // key that is not a property ("nope"), which must be ignored. The slot name "kids" is declared
    // twice.
    add("ext",
        {"扩展", "E", {{"t", "T", "text"}, {"n", "N", "number"}, {"f", "F", "funcname"}, {"u", "U", "url"}},
         {{"kids", "K", {"结构"}}, {"kids", "again", {"动作"}}}},
        {{"n", "42"}, {"nope", "ignored"}});
    BrickStore store;
    BrickBuilder builder(store);
    const Brick* b = &store.at(builder.create(catalogue, "ext"));
    EXPECT_EQ(b->props.keys(), (std::vector<std::string>{"t", "n", "f", "u"}));
    EXPECT_EQ(*b->prop("t"), "文字");
    EXPECT_EQ(*b->prop("n"), "42");
    EXPECT_EQ(*b->prop("f"), "");
    EXPECT_EQ(*b->prop("u"), "https://");
    EXPECT_EQ(b->slots.size(), 1u);  // a repeated slot name gives one entry
}

}  // namespace
}  // namespace tovani
