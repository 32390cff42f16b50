// Whole pages: the template, the page variables, the background and the
// page-load handler.

#include <gtest/gtest.h>

#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/mixed_page.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::TestBrick;

using testing::add;
using testing::lines;
using testing::make;

// The fixed lines before the style rules; with kBodyRule and kFixedRules it makes up all that
// head_with returns.
const std::string kHead = lines({
    "<!DOCTYPE html>",
    "<html lang=\"zh-CN\">",
    "<head>",
    "  <meta charset=\"utf-8\">",
    "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
    "  <title>我的网页</title>",
    "  <style>",
});
// Left open: head_with appends the background declarations and the closing brace.
const std::string kBodyRule =
    "    body { font-family: system-ui, sans-serif; max-width: 820px; margin: 48px auto; padding: 0 24px; "
    "line-height: 1.8; color: #222; ";
const std::string kFixedRules = lines({
    "    button { cursor: pointer; border: none; padding: 10px 24px; }",
    "    input { padding: 8px; font-size: 15px; }",
    "    img { max-width: 100%; border-radius: 8px; }",
    "    table { border-collapse: collapse; margin: 12px 0; }",
    "    td, th { border: 1px solid #ccc; padding: 8px 14px; }",
    "    video { max-width: 100%; border-radius: 8px; }",
});

// For "background:#ffffff;" the body line ends "color: #222; background:#ffffff; }". The result
// ends with a newline after the video rule, so callers continue with the lines that follow it.
std::string head_with(const std::string& background) {
    return kHead + "\n" + kBodyRule + background + " }\n" + kFixedRules + "\n";
}

// The page of the two-brick example: a coloured heading and a button.
TestBrick heading_and_button_page() {
    TestBrick page = make("page");
    TestBrick h1 = add(page, "body", make("h1", {{"text", "大标题"}}));
    add(h1, "style", make("text-color", {{"color", "#3498DB"}}));
    TestBrick button = add(page, "body", make("button", {{"text", "点我"}}));
    add(button, "onclick", make("alert", {{"text", "你好呀！"}}));
    return page;
}

// Of the 30 newlines, 14 come from head_with: 6 inside kHead and one after it, one after the body
// rule, 5 inside kFixedRules and one after it. The other 16 come from the rest, so a dropped or
// doubled blank line changes the count.
TEST(Page, FreshPageHasThirtyLines) {
    const std::string page = generate_page(make("page"), builtin_catalogue());
    const std::string expected = head_with("background:#ffffff;") +
                                 "\n\n  </style>\n</head>\n<body>\n\n<script>\n\n\n\n\n\n\n</script>\n</body>\n</html>\n";
    EXPECT_EQ(page, expected);
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 30);
}

// The h1's text-color child becomes its style attribute and the alert becomes onclick_1, whose
// statement sits six spaces deep for a level-1 button. The page has three more newlines than a
// fresh one.
TEST(Page, HeadingAndButtonExample) {
    const std::string expected = head_with("background:#ffffff;") + lines({
        "",
        "",
        "  </style>",
        "</head>",
        "<body>",
        "  <h1 style=\"color:#3498DB\">大标题</h1>",
        "  <button onclick=\"onclick_1.call(this)\">点我</button>",
        "<script>",
        "",
        "",
        "",
        "",
        "  async function onclick_1() {",
        "      alert(\"你好呀！\");",
        "  }",
        "",
        "</script>",
        "</body>",
        "</html>",
    }) + "\n";
    const std::string page = generate_page(heading_and_button_page(), builtin_catalogue());
    EXPECT_EQ(page, expected);
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 33);
    // Same tree, same text: nothing carries over between runs.
    EXPECT_EQ(generate_page(heading_and_button_page(), builtin_catalogue()), page);
}

TEST(Page, VariablesAndPageLoadHandler) {
    TestBrick page = heading_and_button_page();
    // The button is the second brick of the body, after the h1. Slots hold brick ids, which are
    // wrapped again as TestBricks to rebuild the onclick list with add-var in front of the alert.
    const TestBrick button{page->slots.at("body")[1]};
    std::vector<TestBrick> onclick;
    for (BrickId id : button->slots.at("onclick")) onclick.push_back({id});
    onclick.insert(onclick.begin(), make("add-var", {{"name", "分数"}, {"value", "1"}}));
    testing::set_children(button, "onclick", onclick);
    add(page, "onload", make("set-var", {{"name", "金币"}, {"value", "0"}}));

    const std::string text = generate_page(page, builtin_catalogue());
    // Each declared variable starts at 0 whatever its brick's value, so add-var's 1 only appears
    // in its statement. Load-handler statements sit two spaces deep inside
    // window.addEventListener.
    const std::string tail = lines({
        "<script>",
        "  let 分数 = 0;",
        "  let 金币 = 0;",
        "",
        "",
        "",
        "  async function onclick_1() {",
        "      分数 += 1;",
        "      alert(\"你好呀！\");",
        "  }",
        "",
        "window.addEventListener('load', async () => {",
        "  金币 = 0;",
        "});",
        "</script>",
        "</body>",
        "</html>",
    }) + "\n";
    // Checked first because substr would throw on a text shorter than the tail; only the tail is
    // compared, since the head matches the earlier example.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // 38 is five more than the example: the add-var statement, the handler's three lines, and two
    // declarations where one blank line stood.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 38);
}

// Names come from set-var, random, an if inside repeat and get-input inside a function. 金币 and 分数
// are each named twice, yet each is declared once.
TEST(Page, VariablesDeclaredOnceInCodePointOrder) {
    TestBrick page = make("page");
    // Every name twice, in a scrambled order, in every kind of place.
    for (const char* name : {"金币", "分数", "等级", "生命", "次数", "分数"})
        add(page, "onload", make("set-var", {{"name", name}}));
    add(page, "onload", make("random", {{"var", "金币"}}));
    TestBrick repeat = add(page, "onload", make("repeat"));
    add(repeat, "body", make("if", {{"var", "次数"}}));
    // A nameless function yields no code but still declares its variables.
    TestBrick nameless = add(page, "functions", make("define-func", {{"name", ""}}));
    add(nameless, "body", make("get-input", {{"var", "Zeta"}}));

    const std::string text = generate_page(page, builtin_catalogue());
    // Sorted by code point: Zeta is ASCII and comes first, then 分 U+5206, 次 U+6B21, 生 U+751F, 等
    // U+7B49 and 金 U+91D1.
    EXPECT_NE(text.find("<script>\n  let Zeta = 0;\n  let 分数 = 0;\n  let 次数 = 0;\n  let 生命 = 0;\n"
                        "  let 等级 = 0;\n  let 金币 = 0;\n\n\n\n"),
              std::string::npos)
        << text;
}

TEST(Page, BackgroundImageIsTrimmedAndBlankOnesAreLeftOut) {
    // Spaces including the ideographic space U+3000 are trimmed away, leaving nothing, so no
    // background-image is written and the body line keeps only the colour.
    TestBrick page = make("page", {{"bgimage", " \u3000 "}});
    EXPECT_NE(generate_page(page, builtin_catalogue()).find("color: #222; background:#ffffff; }\n"), std::string::npos);

    // Trimmed to bg.png inside url(''), with cover and fixed declarations added, all without
    // spaces after the colour.
    testing::set_prop(page, "bgimage", " bg.png ");
    EXPECT_NE(generate_page(page, builtin_catalogue()).find(
                  "color: #222; background:#ffffff;background-image:url('bg.png');background-size:cover;"
                  "background-attachment:fixed; }\n"),
              std::string::npos);
}

TEST(Page, PageBricksFromOtherTreesUseDefaults) {
    // A root without bgcolor, bgimage, onload and animations still generates.
    TestBrick root = make("div");
    add(root, "body", make("p", {{"text", "x"}}));
    // A div root has none of the page properties or its onload and animations slots, yet the page
    // keeps the default white background and writes its body as usual.
    const std::string text = generate_page(root, builtin_catalogue());
    EXPECT_NE(text.find("background:#ffffff; }"), std::string::npos);
    EXPECT_NE(text.find("<body>\n  <p>x</p>\n<script>"), std::string::npos);
}

// A page with a megabyte of room is taken for a large one: the variable
// walk runs beside the rest of the run, and the page is the same.
TEST(Page, TheWalkBesideTheRunMakesTheSamePage) {
    auto builder = testing::scratch_builder();
    const TestBrick page{trees::mixed_page(builder, 300)};
    std::string beside;
    // Reserving kLargePage makes the run take the page for a large one, so with MayUseTwo the
    // variable walk runs beside the rest; the plain run must give the same text.
    beside.reserve(PageGenerator::kLargePage);
    generate_page_into(beside, testing::scratch(), *page, builtin_catalogue(), RunThreads::MayUseTwo);
    EXPECT_EQ(beside, generate_page(page, builtin_catalogue()));
}

TEST(Page, PageLoadHandlerWithNothingToDo) {
    TestBrick page = make("page");
    add(page, "onload", make("h1"));  // gives no script line
    // A non-empty onload that yields no lines still writes the handler, holding only the
    // do-nothing comment.
    EXPECT_NE(generate_page(page, builtin_catalogue()).find(
                  "\n\nwindow.addEventListener('load', async () => {\n  // 什么也不做\n});\n</script>\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tovani
