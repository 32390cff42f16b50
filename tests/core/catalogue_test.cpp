#include <gtest/gtest.h>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {
namespace {

class CatalogueTest : public ::testing::Test {
protected:
    void TearDown() override { reset_catalogue(); }
};

TEST_F(CatalogueTest, BuiltInTablesHaveTheirSizes) {
    EXPECT_EQ(BLOCKS.size(), 48u);
    EXPECT_EQ(DEFAULTS.size(), 34u);
    EXPECT_EQ(CATS.size(), 5u);
    EXPECT_EQ(KIND_DEFAULT.size(), 12u);
    EXPECT_EQ(PALETTE.size(), 10u);
    EXPECT_EQ(BLOCKS.begin()->first, "page");
    EXPECT_EQ((BLOCKS.end() - 1)->first, "define-func");
    for (const auto& [btype, def] : BLOCKS)
        EXPECT_TRUE(CAT_COLOR.count(def.cat)) << btype;
}

TEST_F(CatalogueTest, PaletteListsPerCategoryInCatalogueOrder) {
    struct Expect {
        const char* cat;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Expect cases[] = {
        {"结构", 21, "方框", "选项"},
        {"样式", 12, "文字颜色", "应用动画"},
        {"动作", 12, "弹窗", "调用函数"},
        {"动画", 1, "定义动画", "定义动画"},
        {"函数", 1, "定义函数", "定义函数"},
    };
    for (const auto& c : cases) {
        const auto types = types_in_category(c.cat);
        ASSERT_EQ(types.size(), c.count) << c.cat;
        EXPECT_EQ(BLOCKS.at(types.front()).label, c.first) << c.cat;
        EXPECT_EQ(BLOCKS.at(types.back()).label, c.last) << c.cat;
        for (const auto& t : types) EXPECT_NE(t, "page");
    }
}

TEST_F(CatalogueTest, MouseEventSlotsEndExactlyTheHoverTypes) {
    for (const auto& [btype, def] : BLOCKS) {
        const auto n = def.slots.size();
        const bool ends_with_events = n >= 2 && def.slots[n - 2].name == "hover" && def.slots[n - 1].name == "leave";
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
    for (const auto& c : cases) {
        const auto brick = Brick::create(c.btype);
        ASSERT_TRUE(brick->prop(c.key)) << c.btype << "." << c.key;
        EXPECT_EQ(*brick->prop(c.key), c.value) << c.btype << "." << c.key;
    }
    EXPECT_EQ(DEFAULT_LINK_URL.rfind("https://", 0), 0u);
    EXPECT_EQ(DEFAULT_IMAGE_URL.rfind("https://", 0), 0u);
    EXPECT_EQ(DEFAULT_VIDEO_URL.rfind("https://", 0), 0u);
}

TEST_F(CatalogueTest, RegisteringAppendsTypeAndNewCategory) {
    register_block_type("ext-a", {"扩展", "A", {}, {}}, {});
    register_block_type("ext-b", {"结构", "B", {}, {}}, {});
    register_block_type("ext-c", {"扩展", "C", {}, {}}, {});
    EXPECT_EQ((BLOCKS.end() - 1)->first, "ext-c");
    ASSERT_EQ(CATS.size(), 6u);
    EXPECT_EQ(CATS.back(), (std::pair<std::string, std::string>{"扩展", "#95A5A6"}));
    EXPECT_EQ(CAT_COLOR.at("扩展"), "#95A5A6");
    EXPECT_EQ(types_in_category("结构").back(), "ext-b");

    // Removed and registered again: back at the end; the category stays.
    EXPECT_TRUE(unregister_block_type("ext-a"));
    EXPECT_FALSE(BLOCKS.contains("ext-a"));
    EXPECT_FALSE(DEFAULTS.count("ext-a"));
    EXPECT_EQ(CATS.size(), 6u);
    register_block_type("ext-a", {"扩展", "A", {}, {}}, {});
    EXPECT_EQ((BLOCKS.end() - 1)->first, "ext-a");
}

TEST_F(CatalogueTest, RegisteringAnExistingTypeIsRefusedAndChangesNothing) {
    const auto blocks_before = BLOCKS.keys();
    try {
        register_block_type("div", {"新类别", "X", {}, {}}, {});
        FAIL() << "expected a refusal";
    } catch (const TovaniError& e) {
        EXPECT_STREQ(e.what(), "积木类型已存在：div");
    }
    EXPECT_EQ(BLOCKS.keys(), blocks_before);
    EXPECT_EQ(BLOCKS.at("div").label, "方框");
    EXPECT_EQ(CATS.size(), 5u);
}

TEST_F(CatalogueTest, ExtensionDefaultsAndKindDefaults) {
    register_block_type("ext", {"扩展", "E",
                                {{"t", "T", "text"}, {"n", "N", "number"}, {"f", "F", "funcname"}, {"u", "U", "url"}},
                                {{"kids", "K", {"结构"}}, {"kids", "again", {"动作"}}}},
                        {{"n", "42"}, {"nope", "ignored"}});
    const auto b = Brick::create("ext");
    EXPECT_EQ(b->props.keys(), (std::vector<std::string>{"t", "n", "f", "u"}));
    EXPECT_EQ(*b->prop("t"), "文字");
    EXPECT_EQ(*b->prop("n"), "42");
    EXPECT_EQ(*b->prop("f"), "");
    EXPECT_EQ(*b->prop("u"), "https://");
    EXPECT_EQ(b->slots.size(), 1u);  // a repeated slot name gives one entry
}

}  // namespace
}  // namespace tovani
