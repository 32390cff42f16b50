// Style maps, the opacity conversion and keyframes rules.

#include <gtest/gtest.h>

#include "editor/generator/opacity.h"
#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::TestBrick;

using testing::add;
using testing::builtin_catalogue;
using testing::lines;
using testing::make;

// opacity_css trims white space, including U+3000 and tab. It takes an optional sign and digits
// from any script, such as full-width or Arabic-Indic digits, with single underscores allowed only
// between digits. Anything else gives "1". Otherwise the result is the value divided by 100, in
// its shortest double form: "100" gives "1.0" and "7" gives "0.07".
TEST(Opacity, ConversionTable) {
    struct Case {
        const char* value;
        const char* css;
    };
    // Input that is too long is refused, leaving "1": the 400-digit number does, and so do the
    // 4301 zeros, despite their value of zero.
    const std::string digits400 = "1" + std::string(399, '0');
    const std::string long_zeros = std::string(4301, '0');  // more digits than int() reads
    // At 9999999999999999 the quotient rounds to 1e16 as a double. From there on the exponent form
    // appears, so 999999999999999900 / 100 gives "1e+16" while ...800 / 100 still prints as
    // 9999999999999998.0.
    const Case cases[] = {
        {"50", "0.5"},          {" 50 ", "0.5"},         {"\u3000 50\t", "0.5"}, {"+50", "0.5"},
        {"050", "0.5"},         {"５０", "0.5"},         {"\u0665\u0660", "0.5"}, {"1_0", "0.1"},
        {"1__0", "1"},          {"_10", "1"},            {"10_", "1"},           {"+ 50", "1"},
        {"50.5", "1"},          {"1e2", "1"},            {"", "1"},              {"abc", "1"},
        {"-", "1"},             {"4\x1c", "1"} /* not White_Space */, {"100", "1.0"},          {"0", "0.0"},           {"-0", "0.0"},
        {"33", "0.33"},         {"7", "0.07"},           {"150", "1.5"},         {"-20", "-0.2"},
        {"12345", "123.45"},    {"1", "0.01"},           {"999999999999999800", "9999999999999998.0"},
        {"999999999999999900", "1e+16"},
        {"1000000000000000000", "1e+16"},                {"12345000000000000000000", "1.2345e+20"},
        {"-1000000000000000000", "-1e+16"},              {digits400.c_str(), "1"},
        {long_zeros.c_str(), "1"},
    };
    // opacity_css takes a pointer to the value, and null is treated like an absent value, giving
    // "1".
    for (const Case& c : cases) {
        const std::string value = c.value;
        EXPECT_EQ(opacity_css(&value), c.css) << "value: " << c.value;
    }
    EXPECT_EQ(opacity_css(nullptr), "1");
}

// A later value for the same property replaces the earlier one but keeps its first position, so
// color comes first with the second colour. Transforms are collected, in brick order, into one
// transform at the end.
TEST(Styles, LaterValuesKeepTheirPlaceAndTransformsComeLast) {
    const BrickIds mixed = {
        make("text-color", {{"color", "#3498DB"}}), make("font-size", {{"size", "24px"}}),
        make("rotate", {{"value", "45"}}),          make("opacity", {{"value", "50"}}),
        make("text-color", {{"color", "#E74C3C"}}), make("scale", {{"value", "1.5"}}),
        make("use-anim", {{"name", "fadeIn"}, {"duration", "1"}, {"loop", "无限"}}),
    };
    // The loop value 无限 becomes infinite, and a duration of "1" becomes "1s".
    EXPECT_EQ(PageGenerator::gen_style(testing::scratch(), mixed),
              "color:#E74C3C;font-size:24px;opacity:0.5;animation:fadeIn 1s ease infinite;"
              "transform:rotate(45deg) scale(1.5)");

    // With duration missing, 1s is used, and loop 1次 becomes 1. Opacity 100 prints as "1.0".
    EXPECT_EQ(PageGenerator::gen_style(testing::scratch(), {make("opacity", {{"value", "100"}}),
                                         make("use-anim", {{"name", "fadeInUp"}, {"loop", "1次"}})}),
              "opacity:1.0;animation:fadeInUp 1s ease 1");

    // Without a loop property the animation still gets the count 1.
    TestBrick no_loop = make("use-anim", {{"name", "spin"}, {"duration", "2"}});
    testing::erase_prop(no_loop, "loop");
    // Two translateX bricks both stay, in order, instead of the later one replacing the earlier.
    EXPECT_EQ(PageGenerator::gen_style(testing::scratch(), {make("opacity", {{"value", "abc"}}), make("bold"),
                                         make("radius", {{"size", "999px"}}), no_loop,
                                         make("translateX", {{"value", "3"}}), make("translateX", {{"value", "4"}})}),
              "opacity:1;font-weight:bold;border-radius:999px;animation:spin 2s ease 1;"
              "transform:translateX(3px) translateX(4px)");

    // Bricks that are not styles add nothing, leaving an empty string.
    EXPECT_EQ(PageGenerator::gen_style(testing::scratch(), {make("h1"), make("alert")}), "");
    // style_dict keeps properties in insertion order, and style bricks left at their default
    // values still add their keys.
    EXPECT_EQ(PageGenerator::style_dict(testing::scratch(), {make("center"), make("bg-color")}).keys(),
              (std::vector<std::string>{"text-align", "background"}));
}

// Each define-anim with a non-blank name gives one @keyframes rule. Names are trimmed, including
// U+3000. Its from and to steps use the same style map as elements, but a use-anim brick inside a
// step is left out. Empty steps are still written.
TEST(Styles, KeyframesRules) {
    TestBrick page = make("page");
    TestBrick fade = add(page, "animations", make("define-anim", {{"name", "fadeInUp"}}));
    add(fade, "from", make("opacity", {{"value", "0"}}));
    add(fade, "from", make("translateY", {{"value", "-30"}}));
    add(fade, "from", make("use-anim"));  // left out of the rule
    add(fade, "to", make("opacity", {{"value", "100"}}));
    add(fade, "to", make("translateY", {{"value", "0"}}));
    add(page, "animations", make("define-anim", {{"name", " \u3000"}}));  // no rule
    add(page, "animations", make("define-func"));                         // not an animation
    add(page, "animations", make("define-anim", {{"name", " spin "}}));

    // The rules follow the order of the animations slot, and the blank-named animation and the
    // define-func are skipped.
    EXPECT_EQ(PageGenerator(testing::scratch(), *page, builtin_catalogue()).gen_anim_css(), lines({
        "@keyframes fadeInUp {",
        "  from { opacity:0.0;transform:translateY(-30px) }",
        "  to { opacity:1.0;transform:translateY(0px) }",
        "}",
        "@keyframes spin {",
        "  from {  }",
        "  to {  }",
        "}",
    }));

    TestBrick h1 = add(page, "body", make("h1", {{"text", "t"}}));
    add(h1, "style", make("use-anim", {{"name", "fadeInUp"}, {"duration", "1"}, {"loop", "1次"}}));
    // In the full page the rules start after a blank line, and the last one ends just before the
    // closing style tag.
    const std::string text = generate_page(page, builtin_catalogue());
    EXPECT_NE(text.find("\n\n@keyframes fadeInUp {\n"), std::string::npos);
    EXPECT_NE(text.find("  to {  }\n}\n  </style>\n"), std::string::npos);
    EXPECT_NE(text.find("<h1 style=\"animation:fadeInUp 1s ease 1\">t</h1>"), std::string::npos);
}

}  // namespace
}  // namespace tovani
