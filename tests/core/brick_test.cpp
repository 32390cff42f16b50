#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovani
