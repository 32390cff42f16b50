// Action lines and user functions.

#include <gtest/gtest.h>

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

// Runs one brick of each action kind through gen_actions at depth 1. Top lines get two spaces of
// indent, and each nested body gets two more, as the repeat body shows.
TEST(Actions, EveryActionType) {
    TestBrick repeat = make("repeat", {{"times", "3"}});
    add(repeat, "body", make("add-var", {{"name", "分数"}, {"value", "1"}}));
    add(repeat, "body", make("wait", {{"seconds", "1"}}));
    TestBrick win = make("if", {{"var", "分数"}, {"op", ">"}, {"value", "5"}});
    add(win, "then", make("alert", {{"text", "赢了"}}));
    // This if has only an else branch, so its empty then branch must come out as the do-nothing
    // placeholder line.
    TestBrick broke = make("if", {{"var", "金币"}, {"op", "=="}, {"value", "0"}});
    add(broke, "else", make("goto", {{"url", "https://"}}));
    const BrickIds actions = {
        make("set-var", {{"name", "分数"}, {"value", "0"}}),
        repeat,
        win,
        broke,
        make("get-input", {{"name", "输入框1"}, {"var", "等级"}}),
        make("random", {{"var", "金币"}, {"min", "1"}, {"max", "100"}}),
        make("call-func", {{"name", "sayHi"}}),
        make("set-text", {{"text", "被点了！"}}),
        make("set-color", {{"color", "#E74C3C"}}),
    };
    // The random brick with min 1 and max 100 becomes Math.floor(Math.random() * (100 - 1 + 1)) +
    // 1. The span is max minus min plus one, so both ends can be drawn.
    EXPECT_EQ(PageGenerator::gen_actions(testing::scratch(), actions, 1), lines({
        "  分数 = 0;",
        "  for (let i = 0; i < 3; i++) {",
        "    分数 += 1;",
        "    await new Promise(r => setTimeout(r, 1*1000));",
        "  }",
        "  if (分数 > 5) {",
        "    alert(\"赢了\");",
        "  }",
        "  if (金币 == 0) {",
        "    // 什么也不做",
        "  } else {",
        "    location.href = \"https://\";",
        "  }",
        "  等级 = document.getElementById(\"inp_输入框1\").value;",
        "  金币 = Math.floor(Math.random() * (100 - 1 + 1)) + 1;",
        "  await sayHi();",
        "  this.textContent = \"被点了！\";",
        "  this.style.color = \"#E74C3C\";",
    }));
}

// An empty list at depth 3 gives one placeholder line indented six spaces. A list of bricks that
// give no action line, such as h1 and bold, counts as empty too; at depth 0 it has no indent.
TEST(Actions, EmptyBodiesNestingAndForeignBricks) {
    EXPECT_EQ(PageGenerator::gen_actions(testing::scratch(), {}, 3), "      // 什么也不做");
    EXPECT_EQ(PageGenerator::gen_actions(testing::scratch(), {make("h1"), make("bold")}, 0), "// 什么也不做");

    TestBrick outer = make("repeat", {{"times", "2"}});
    TestBrick inner = add(outer, "body", make("repeat", {{"times", "4"}}));
    // Made without fields, this if still reads 分数 > 5 in the expected lines. Its else holds only a
    // p brick, so both branches fall back to the placeholder.
    TestBrick check = make("if");
    add(check, "else", make("p"));  // a brick that gives no line
    // The input name "名字 框" becomes the id inp_名字_框, with the space turned into an underscore.
    // With no var given, the value goes to 分数. The call keeps the spaces of " sayHi " as they
    // stand.
    EXPECT_EQ(PageGenerator::gen_actions(testing::scratch(), {outer, check, make("get-input", {{"name", "名字 框"}}),
                                           make("call-func", {{"name", " sayHi "}})},
                                          1),
              lines({
                  "  for (let i = 0; i < 2; i++) {",
                  "    for (let i = 0; i < 4; i++) {",
                  "      // 什么也不做",
                  "    }",
                  "  }",
                  "  if (分数 > 5) {",
                  "    // 什么也不做",
                  "  } else {",
                  "    // 什么也不做",
                  "  }",
                  "  分数 = document.getElementById(\"inp_名字_框\").value;",
                  "  await  sayHi ();",
              }));
}

TEST(Actions, UserFunctions) {
    TestBrick page = make("page");
    TestBrick hi = add(page, "functions", make("define-func", {{"name", " sayHi "}}));
    add(hi, "body", make("alert", {{"text", "你好！这是自定义函数～"}}));
    add(page, "functions", make("define-func", {{"name", "idle"}}));
    add(page, "functions", make("define-func", {{"name", ""}}));
    add(page, "functions", make("define-anim"));
    PageGenerator generator(testing::scratch(), *page, builtin_catalogue());
    // gen_func_js writes one async function per named define-func. " sayHi " is trimmed, the empty
    // name and the define-anim brick give nothing, and idle's empty body gets the placeholder.
    EXPECT_EQ(generator.gen_func_js(), lines({
        "async function sayHi() {",
        "  alert(\"你好！这是自定义函数～\");",
        "}",
        "async function idle() {",
        "  // 什么也不做",
        "}",
    }));
    EXPECT_TRUE(generator.js_funcs().empty());
}

// gen_event_func gives nullopt for an empty list. Otherwise it names the function after the event
// and a counter that rises with each call (hover_1, then leave_2), even when the bricks yield no
// action line.
TEST(Actions, HoverFunctionOfForeignBricksStillTakesANumber) {
    TestBrick page = make("page");
    PageGenerator generator(testing::scratch(), *page, builtin_catalogue());
    EXPECT_EQ(generator.gen_event_func({}, "hover"), std::nullopt);
    EXPECT_EQ(generator.gen_event_func({make("img")}, "hover"), "hover_1");
    EXPECT_EQ(generator.gen_event_func({make("wait")}, "leave"), "leave_2");
    // js_funcs holds each event function's text in call order, one indent level deeper than
    // top-level code.
    EXPECT_EQ(generator.js_funcs()[0], "  async function hover_1() {\n    // 什么也不做\n  }");
}

}  // namespace
}  // namespace tovani
