/*
 * Tests that BrickBuilder creates bricks in a BrickStore as the catalogue defines them: property
 * and slot keys come in definition order, slots start empty and a new brick has no parent.
 * Creation is checked for every built-in type, and a failing creation must throw TovaniError
 * naming the type or the property kind. The last test writes a brick's BrickProps in each
 * supported way and checks that plain copies, a builder-made copy and the stored brick all stay as
 * they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_builder.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

TEST(BrickTest, CreationFollowsTheDefinition) {
    BrickStore store;
    BrickBuilder builder(store);
    const Brick& page = store.at(builder.create(builtin_catalogue(), "page"));
    EXPECT_EQ(page.props.keys(), (std::vector<std::string>{"bgcolor", "bgimage"}));
    EXPECT_EQ(page.slots.keys(), (std::vector<std::string>{"body", "onload", "animations", "functions"}));
    for (const auto& [name, children] : page.slots) EXPECT_TRUE(children.empty()) << name.str();
    // A freshly created brick is a root: it has no parent, and parent_slot_name gives it an empty
    // name.
    EXPECT_FALSE(page.parent);
    EXPECT_EQ(store.parent_slot_name(page), "");

    const Brick& button = store.at(builder.create(builtin_catalogue(), "button"));
    EXPECT_EQ(button.slots.keys(), (std::vector<std::string>{"onclick", "style", "hover", "leave"}));
    // The "br" definition has neither properties nor slots, so both maps are empty.
    const Brick& br = store.at(builder.create(builtin_catalogue(), "br"));
    EXPECT_TRUE(br.props.empty());
    EXPECT_TRUE(br.slots.empty());
}

TEST(BrickTest, EveryCatalogueTypeCanBeCreated) {
    BrickStore store;
    BrickBuilder builder(store);
    // Only counts are compared here, because the keys differ from type to type.
    for (const auto& [btype, def] : builtin_catalogue().blocks()) {
        const Brick& b = store.at(builder.create(builtin_catalogue(), btype));
        EXPECT_EQ(b.props.size(), def.props.size()) << btype;
        EXPECT_EQ(b.slots.size(), def.slots.size()) << btype;
    }
}

TEST(BrickTest, CreationFailuresNameTheTypeOrKind) {
    BrickStore store;
    BrickBuilder builder(store);
    try {
        // "marquee" is not in the catalogue; FAIL() is reached only if create returns instead of
        // throwing.
        builder.create(builtin_catalogue(), "marquee");
        FAIL();
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("marquee"), std::string::npos) << e.what();
    }

    Catalogue catalogue;
    // The property of kind "slider" is given a default "5", yet creation is still expected to
    // throw, with a message naming both the kind and the type "odd".
    catalogue.add_type("odd", {"扩展", "怪", {{"x", "X", "slider"}}, {}}, {{"x", "5"}}, nullptr);
    try {
        builder.create(catalogue, "odd");
        FAIL();
    } catch (const TovaniError& e) {
        EXPECT_NE(std::string(e.what()).find("slider"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("odd"), std::string::npos) << e.what();
    }
}

// A brick's copies share its properties until one side writes them: every
// way of writing leaves the other side as it was.
TEST(BrickTest, APropertyWriteLeavesCopiesAsTheyWere) {
    // Each case has a name for failure messages, the write to apply, and the key/value pairs
    // expected afterwards in iteration order.
    struct Write {
        const char* name;
        std::function<void(BrickProps&)> write;
        std::vector<std::pair<std::string, std::string>> after;
    };
    // The expected lists show insertion order being kept: a new key such as "extra" comes last,
    // and erasing "hand" leaves only "text".
    const std::vector<Write> writes = {
        {"set an existing key", [](BrickProps& p) { p.set("text", "新的"); }, {{"text", "新的"}, {"hand", "手写"}}},
        {"set a new key", [](BrickProps& p) { p.set("extra", "1"); },
         {{"text", "这是一段文字"}, {"hand", "手写"}, {"extra", "1"}}},
        {"erase", [](BrickProps& p) { p.erase("hand"); }, {{"text", "这是一段文字"}}},
        {"edit", [](BrickProps& p) { p.edit().at("text") = "改"; }, {{"text", "改"}, {"hand", "手写"}}},
        {"assign", [](BrickProps& p) { p = BrickProps::Map{{"only", "x"}}; }, {{"only", "x"}}},
        {"clear", [](BrickProps& p) { p.clear(); }, {}},
    };
    // The properties are flattened into a vector of pairs, so order counts in every comparison.
    const auto values = [](const BrickProps& p) { return std::vector<std::pair<std::string, std::string>>(p.begin(), p.end()); };
    for (const Write& w : writes) {
        BrickStore store;
        BrickBuilder builder(store);
        // "p" is created with its default "text" value ("这是一段文字", per the expected lists), and
        // "hand" is then added.
        const BrickId id = builder.create(builtin_catalogue(), "p");
        builder.set_prop(id, "hand", "手写");
        // brick is a copy of the stored set, so writing it must not reach the store.
        BrickProps brick = store.at(id).props;
        const auto before = values(brick);
        BrickProps copy = brick;
        // deep comes from builder.copy, a separate brick in the same store, and must not follow
        // writes to either local copy.
        const BrickProps deep = store.at(builder.copy(store, id)).props;

        w.write(brick);
        EXPECT_EQ(values(brick), w.after) << w.name;
        EXPECT_EQ(values(copy), before) << w.name;
        EXPECT_EQ(values(deep), before) << w.name;
        EXPECT_EQ(values(store.at(id).props), before) << w.name << ": the brick's own set";

        // copy still holds the old values after brick was written, so writing copy now checks the
        // other direction.
        w.write(copy);  // the other way round
        EXPECT_EQ(values(copy), w.after) << w.name;
        EXPECT_EQ(values(deep), before) << w.name;
    }
}

}  // namespace
}  // namespace tovani
