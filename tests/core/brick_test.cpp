#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

TEST(BrickTest, CreationFollowsTheDefinition) {
    const auto page = Brick::create(builtin_catalogue(), "page");
    EXPECT_EQ(page->props.keys(), (std::vector<std::string>{"bgcolor", "bgimage"}));
    EXPECT_EQ(page->slots.keys(), (std::vector<std::string>{"body", "onload", "animations", "functions"}));
    for (const auto& [name, children] : page->slots) EXPECT_TRUE(children.empty()) << name;
    EXPECT_EQ(page->parent, nullptr);
    EXPECT_FALSE(page->parent_slot);

    const auto button = Brick::create(builtin_catalogue(), "button");
    EXPECT_EQ(button->slots.keys(), (std::vector<std::string>{"onclick", "style", "hover", "leave"}));
    const auto br = Brick::create(builtin_catalogue(), "br");
    EXPECT_TRUE(br->props.empty());
    EXPECT_TRUE(br->slots.empty());
}

TEST(BrickTest, EveryCatalogueTypeCanBeCreated) {
    for (const auto& [btype, def] : builtin_catalogue().blocks()) {
        const auto b = Brick::create(builtin_catalogue(), btype);
        EXPECT_EQ(b->props.size(), def.props.size()) << btype;
        EXPECT_EQ(b->slots.size(), def.slots.size()) << btype;
    }
}

TEST(BrickTest, CreationFailuresNameTheTypeOrKind) {
    try {
        Brick::create(builtin_catalogue(), "marquee");
        FAIL();
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("marquee"), std::string::npos) << e.what();
    }

    Catalogue catalogue;
    catalogue.add_type("odd", {"扩展", "怪", {{"x", "X", "slider"}}, {}}, {{"x", "5"}}, nullptr);
    try {
        Brick::create(catalogue, "odd");
        FAIL();
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("slider"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("odd"), std::string::npos) << e.what();
    }
}

// A brick's copies share its properties until one side writes them: every
// way of writing leaves the other side as it was.
TEST(BrickTest, APropertyWriteLeavesCopiesAsTheyWere) {
    struct Write {
        const char* name;
        std::function<void(BrickProps&)> write;
        std::vector<std::pair<std::string, std::string>> after;
    };
    const std::vector<Write> writes = {
        {"set an existing key", [](BrickProps& p) { p.set("text", "新的"); }, {{"text", "新的"}, {"hand", "手写"}}},
        {"set a new key", [](BrickProps& p) { p.set("extra", "1"); },
         {{"text", "这是一段文字"}, {"hand", "手写"}, {"extra", "1"}}},
        {"erase", [](BrickProps& p) { p.erase("hand"); }, {{"text", "这是一段文字"}}},
        {"edit", [](BrickProps& p) { p.edit().at("text") = "改"; }, {{"text", "改"}, {"hand", "手写"}}},
        {"assign", [](BrickProps& p) { p = BrickProps::Map{{"only", "x"}}; }, {{"only", "x"}}},
        {"clear", [](BrickProps& p) { p.clear(); }, {}},
    };
    const auto values = [](const Brick& b) { return std::vector<std::pair<std::string, std::string>>(b.props.begin(), b.props.end()); };
    for (const Write& w : writes) {
        const BrickPtr brick = Brick::create(builtin_catalogue(), "p");
        brick->props.set("hand", "手写");
        const auto before = values(*brick);
        const BrickPtr copy = brick->shallow_copy();
        const BrickPtr deep = brick->deep_copy();

        w.write(brick->props);
        EXPECT_EQ(values(*brick), w.after) << w.name;
        EXPECT_EQ(values(*copy), before) << w.name;
        EXPECT_EQ(values(*deep), before) << w.name;

        w.write(copy->props);  // the other way round
        EXPECT_EQ(values(*copy), w.after) << w.name;
        EXPECT_EQ(values(*deep), before) << w.name;
    }
}

}  // namespace
}  // namespace tovani
