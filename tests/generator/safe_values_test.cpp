// Values in number, name, operator, colour, size and address fields: one that fits its
// kind comes out exactly as the templates always wrote it, any other in a
// form that cannot leave its place (the browser suite loads the same kinds of
// values and checks that nothing runs).

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/core/value_rules.h"
#include "editor/generator/page_generator.h"
#include "editor/generator/safe_values.h"
#include "tests/generator/bricks.h"

namespace tovani {
namespace {

using testing::add;
using testing::make;

using Placement = std::function<void(const BrickPtr& page, const std::string& value)>;

// Appends brick to the page's onload slot, where action code goes.
void onload(const BrickPtr& page, BrickPtr brick) { add(page, "onload", std::move(brick)); }
// Adds a new h1 to the body and puts brick into that h1's style slot. Expectations of
// "<h1>大标题</h1>" mean the h1 came out with its default text and no style attribute.
void styled(const BrickPtr& page, BrickPtr brick) { add(add(page, "body", make("h1")), "style", std::move(brick)); }

// For one field: a fitting value with the exact text it must produce, and a hostile value with the
// text it must turn into instead.
struct Field {
    const char* name;
    Placement put;
    std::string valid;
    std::string valid_text;  // the template with the value inserted as typed
    std::string hostile;
    std::string hostile_text;
};

// The hostile values show each kind of rewrite. Number and expression fields quote the value as a
// script string, so "3 秒" becomes "\"3 秒\"*1000". Name fields become a "$$"-prefixed escaped name.
// A bad operator turns the test into `if (false)`. Colours, sizes and transform values drop the
// whole style attribute, and bad addresses drop the attribute or the statement. "010" is quoted
// because a leading zero is not a plain number.
const Field kFields[] = {
    {"repeat times", [](auto& p, auto& v) { onload(p, make("repeat", {{"times", v}})); },
     "12", "for (let i = 0; i < 12; i++) {",
     "0; i++) {} alert(1); for (let i = 0; i < 0",
     "for (let i = 0; i < \"0; i++) {} alert(1); for (let i = 0; i \\u003c 0\"; i++) {"},
    {"wait seconds", [](auto& p, auto& v) { onload(p, make("wait", {{"seconds", v}})); },
     "0.5", "setTimeout(r, 0.5*1000));", "3 秒", "setTimeout(r, \"3 秒\"*1000));"},
    {"set-var name", [](auto& p, auto& v) { onload(p, make("set-var", {{"name", v}, {"value", "0"}})); },
     "我的分数", "  我的分数 = 0;", "我的 分数", "  $$我的$20_分数 = 0;"},
    {"set-var value", [](auto& p, auto& v) { onload(p, make("set-var", {{"name", "分数"}, {"value", v}})); },
     "金币", "  分数 = 金币;", "1; alert(1)", "  分数 = \"1; alert(1)\";"},
    {"add-var name", [](auto& p, auto& v) { onload(p, make("add-var", {{"name", v}, {"value", "1"}})); },
     "_x1", "  _x1 += 1;", "x=alert(1)", "  $$x$3d_alert$28_1$29_ += 1;"},
    {"add-var value", [](auto& p, auto& v) { onload(p, make("add-var", {{"name", "分数"}, {"value", v}})); },
     "-2.5e3", "  分数 += -2.5e3;", "1;alert(1)", "  分数 += \"1;alert(1)\";"},
    {"get-input var", [](auto& p, auto& v) { onload(p, make("get-input", {{"name", "框"}, {"var", v}})); },
     "生命", "  生命 = document", "let", "  $$let = document"},
    {"random var", [](auto& p, auto& v) { onload(p, make("random", {{"var", v}, {"min", "1"}, {"max", "6"}})); },
     "等级", "  等级 = Math.floor(Math.random() * (6 - 1 + 1)) + 1;", "$$x", "  $$$24_$24_x = Math"},
    {"random min", [](auto& p, auto& v) { onload(p, make("random", {{"var", "分数"}, {"min", v}, {"max", "6"}})); },
     "-3", "(6 - -3 + 1)) + -3;", "1)", "(6 - \"1)\" + 1)) + \"1)\";"},
    {"random max", [](auto& p, auto& v) { onload(p, make("random", {{"var", "分数"}, {"min", "1"}, {"max", v}})); },
     ".5", "(.5 - 1 + 1))", "010", "(\"010\" - 1 + 1))"},
    {"if var", [](auto& p, auto& v) { onload(p, make("if", {{"var", v}, {"op", "!="}, {"value", "0"}})); },
     "次数", "  if (次数 != 0) {", "a)||(b", "  if ($$a$29_$7c_$7c_$28_b != 0) {"},
    {"if op", [](auto& p, auto& v) { onload(p, make("if", {{"var", "分数"}, {"op", v}, {"value", "5"}})); },
     "<", "  if (分数 < 5) {", "=", "  if (false) {"},
    {"if value", [](auto& p, auto& v) { onload(p, make("if", {{"var", "分数"}, {"op", "=="}, {"value", v}})); },
     "true", "  if (分数 == true) {", "", "  if (分数 == \"\") {"},
    {"call-func name", [](auto& p, auto& v) { onload(p, make("call-func", {{"name", v}})); },
     "  sayHi ", "  await   sayHi ();", "\u3000sayHi", "  await sayHi();"},
    {"define-func name", [](auto& p, auto& v) { add(p, "functions", make("define-func", {{"name", v}})); },
     " 打招呼", "async function 打招呼() {", "f() {}", "async function $$f$28_$29_$20_$7b_$7d_() {"},
    {"text-color", [](auto& p, auto& v) { styled(p, make("text-color", {{"color", v}})); },
     "#e74c3c", "<h1 style=\"color:#e74c3c\">", "red;x:y", "<h1>大标题</h1>"},
    {"bg-color", [](auto& p, auto& v) { styled(p, make("bg-color", {{"color", v}})); },
     "#FFF", "<h1 style=\"background:#FFF\">", "#FFFFF", "<h1>大标题</h1>"},
    {"page bgcolor", [](auto& p, auto& v) { p->props.set("bgcolor", v); },
     "#2C3E50", "color: #222; background:#2C3E50; }", "#fff;x:y", "color: #222;  }"},
    {"font-size", [](auto& p, auto& v) { styled(p, make("font-size", {{"size", v}})); },
     "32px", "<h1 style=\"font-size:32px\">", "33px", "<h1>大标题</h1>"},
    {"radius", [](auto& p, auto& v) { styled(p, make("radius", {{"size", v}})); },
     "999px", "<h1 style=\"border-radius:999px\">", "6px;x:y", "<h1>大标题</h1>"},
    {"rotate", [](auto& p, auto& v) { styled(p, make("rotate", {{"value", v}})); },
     "-45", "style=\"transform:rotate(-45deg)\"", "45deg", "<h1>大标题</h1>"},
    {"scale", [](auto& p, auto& v) { styled(p, make("scale", {{"value", v}})); },
     "1.5", "style=\"transform:scale(1.5)\"", "2);x:(1", "<h1>大标题</h1>"},
    {"translateX", [](auto& p, auto& v) { styled(p, make("translateX", {{"value", v}})); },
     "+10", "style=\"transform:translateX(+10px)\"", "10px", "<h1>大标题</h1>"},
    {"translateY", [](auto& p, auto& v) { styled(p, make("translateY", {{"value", v}})); },
     "0", "style=\"transform:translateY(0px)\"", "", "<h1>大标题</h1>"},
    {"use-anim name", [](auto& p, auto& v) {
         // The fitting name keeps its surrounding spaces as typed in the output. The hostile name
         // is kept, but with its space, ';' and ':' written as CSS hex escapes.
         styled(p, make("use-anim", {{"name", v}, {"duration", "2"}, {"loop", "无限"}}));
     }, " 跳-跳 ", "style=\"animation: 跳-跳  2s ease infinite\"", "a b;x:y",
     "style=\"animation:a\\20 b\\3b x\\3a y 2s ease infinite\""},
    {"use-anim duration", [](auto& p, auto& v) {
         // A hostile duration does not escape; it removes the whole style attribute, name
         // included.
         styled(p, make("use-anim", {{"name", "fadeIn"}, {"duration", v}, {"loop", "1次"}}));
     }, "0.3", "style=\"animation:fadeIn 0.3s ease 1\"", "1s;x:y", "<h1>大标题</h1>"},
    {"img src", [](auto& p, auto& v) { add(p, "body", make("img", {{"src", v}, {"alt", "猫"}})); },
     "data:image/png;base64,iVBORw0KGgo=", "<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"猫\">",
     "javascript:alert(1)", "<img alt=\"猫\">"},
    {"video src", [](auto& p, auto& v) { add(p, "body", make("video", {{"src", v}})); },
     "data:video/mp4;base64,AAAAIGZ0eXA=", "<video src=\"data:video/mp4;base64,AAAAIGZ0eXA=\" controls>",
     "data:text/html,<script>alert(1)</script>", "<video controls></video>"},
    {"goto url", [](auto& p, auto& v) { onload(p, make("goto", {{"url", v}})); },
     "https://example.com/?q=1", "  location.href = \"https://example.com/?q=1\";", "JavaScript:alert(1)",
     "  // 这个网址不能打开，跳过\n"},
    {"a href", [](auto& p, auto& v) { add(p, "body", make("a", {{"href", v}, {"text", "链接"}})); },
     "mailto:laoshi@example.com", "<a href=\"mailto:laoshi@example.com\">链接</a>", "java\tscript:alert(1)",
     "  <a>链接</a>"},
    {"page bgimage", [](auto& p, auto& v) { p->props.set("bgimage", v); },
     "data:image/jpeg;base64,/9j/", "background-image:url('data:image/jpeg;base64,/9j/');", "java\tscript:alert(1)",
     "color: #222; background:#ffffff; }"},
    {"define-anim name", [](auto& p, auto& v) { add(p, "animations", make("define-anim", {{"name", v}})); },
     "\u3000fadeInUp ", "@keyframes fadeInUp {", "1 {} h1 {x:y} @keyframes z",
     "@keyframes \\31 \\20 \\7b \\7d \\20 h1\\20 \\7b x\\3a y\\7d \\20 \\40 keyframes\\20 z {"},
};

// A new page for each call keeps the fitting and hostile runs of a field apart.
std::string page_with(const Field& field, const std::string& value) {
    BrickPtr page = make("page");
    field.put(page, value);
    return generate_page(*page, testing::builtin_catalogue());
}

// The field name and the generated page are printed on failure, for the fitting and the hostile
// run alike.
TEST(SafeValues, AFittingValueIsWrittenAsTypedAnyOtherHarmlessly) {
    for (const Field& field : kFields) {
        const std::string valid = page_with(field, field.valid);
        EXPECT_NE(valid.find(field.valid_text), std::string::npos) << field.name << "\n" << valid;
        const std::string hostile = page_with(field, field.hostile);
        EXPECT_NE(hostile.find(field.hostile_text), std::string::npos) << field.name << "\n" << hostile;
    }
}

// value_warning takes block type, property name and value. It returns an empty string for an
// accepted value and a plain-language message otherwise.
TEST(SafeValues, FieldsWarnInPlainWordsExactlyWhenTheGeneratorRewrites) {
    // A trailing word makes "3 次" a warning, while a bare number or a simple arithmetic expression
    // passes.
    EXPECT_EQ(value_warning("repeat", "times", "3 次"), "几次要填数字或算式（比如 3 * 2），别的会当作文字");
    EXPECT_EQ(value_warning("repeat", "times", "3"), "");
    EXPECT_EQ(value_warning("repeat", "times", "3 * 2"), "");
    EXPECT_EQ(value_warning("wait", "seconds", "1秒"), "几秒要填数字或算式（比如 0.5），别的会当作文字");
    EXPECT_EQ(value_warning("add-var", "value", "金币.length"), "加多少要填数字或算式（比如 金币 * 2），别的会当作文字");
    EXPECT_EQ(value_warning("random", "min", "1,"), "最小要填数字或算式（比如 等级 + 1），别的会当作文字");
    EXPECT_EQ(value_warning("random", "max", "100)"), "最大要填数字或算式（比如 等级 * 10），别的会当作文字");
    // For set-var and if values, a bare name or a quoted text is accepted, but a call such as
    // alert(1) is warned about.
    for (const char* key_of : {"set-var", "if"}) {
        EXPECT_EQ(value_warning(key_of, "value", "小明"), "");  // a name: the variable 小明
        EXPECT_EQ(value_warning(key_of, "value", "\"小明\""), "");
        EXPECT_EQ(value_warning(key_of, "value", "alert(1)"),
                  "要填数字、变量名、带引号的文字或算式（比如 分数 + 1），别的会当作文字");
    }
    // A javascript: address warns, matching the way the address fields in kFields drop such
    // values.
    EXPECT_EQ(value_warning("a", "href", "javascript:alert(1)"), "地址不能是 javascript: 这样的脚本，网页里不会用它");
    EXPECT_EQ(value_warning("goto", "url", "https://example.com/"), "");
    EXPECT_EQ(value_warning("set-var", "name", "我的 分数"), "名字里不能有空格和符号");
    // Spaces around a called name bring no warning.
    EXPECT_EQ(value_warning("call-func", "name", " sayHi "), "");
    EXPECT_EQ(value_warning("if", "op", "==="), "比较要从列表里选");
    EXPECT_EQ(value_warning("text-color", "color", "red"), "颜色要从调色板里选");
    // An empty animation name brings no warning.
    EXPECT_EQ(value_warning("use-anim", "name", ""), "");
    // Quoted and converted fields, and extension blocks, never warn.
    EXPECT_EQ(value_warning("alert", "text", "</script>"), "");
    EXPECT_EQ(value_warning("opacity", "value", "abc"), "");
    EXPECT_EQ(value_warning("my-ext", "times", "abc"), "");
}

// What a beginner types in the expression fields is written as typed; the
// block's own operators around it take it whole.
TEST(SafeValues, PlainExpressionsAreWrittenAsTypedAndKeptWhole) {
    // Each case gives a block type, the properties set on it, and the text its generated action
    // code must start with.
    const struct {
        const char* btype;
        std::vector<std::pair<std::string, std::string>> props;
        const char* line;
    } cases[] = {
        {"set-var", {{"name", "分数"}, {"value", "分数 + 1"}}, "分数 = 分数 + 1;"},
        {"set-var", {{"name", "名字"}, {"value", "\"小明\""}}, "名字 = \"小明\";"},
        {"set-var", {{"name", "名字"}, {"value", "'小红'"}}, "名字 = '小红';"},
        {"set-var", {{"name", "偶数"}, {"value", "(a + b) % 2 == 0"}}, "偶数 = (a + b) % 2 == 0;"},
        {"set-var", {{"name", "分数"}, {"value", "分数\u3000+\u30001"}}, "分数 = 分数\u3000+\u30001;"},
        {"add-var", {{"name", "分数"}, {"value", "金币 * 2"}}, "分数 += 金币 * 2;"},
        {"add-var", {{"name", "分数"}, {"value", "a || 1"}}, "分数 += a || 1;"},
        {"repeat", {{"times", "3 * 2"}}, "for (let i = 0; i < 3 * 2; i++) {"},
        {"repeat", {{"times", "次数 + 1"}}, "for (let i = 0; i < 次数 + 1; i++) {"},
        {"repeat", {{"times", "次数 > 3"}}, "for (let i = 0; i < (次数 > 3); i++) {"},
        {"wait", {{"seconds", "分数 / 10"}}, "await new Promise(r => setTimeout(r, 分数 / 10*1000));"},
        {"wait", {{"seconds", "0.1 + 0.2"}}, "await new Promise(r => setTimeout(r, (0.1 + 0.2)*1000));"},
        {"wait", {{"seconds", "-1"}}, "await new Promise(r => setTimeout(r, -1*1000));"},
        {"random", {{"var", "金币"}, {"min", "等级 * 2"}, {"max", "等级 + 10"}},
         "金币 = Math.floor(Math.random() * (等级 + 10 - 等级 * 2 + 1)) + 等级 * 2;"},
        {"random", {{"var", "金币"}, {"min", "等级 + 1"}, {"max", "等级 == 1"}},
         "金币 = Math.floor(Math.random() * ((等级 == 1) - (等级 + 1) + 1)) + (等级 + 1);"},
        {"if", {{"var", "分数"}, {"op", ">"}, {"value", "5 && 分数 < 10"}}, "if (分数 > 5 && 分数 < 10) {"},
        {"if", {{"var", "名字"}, {"op", "=="}, {"value", "\"小明\""}}, "if (名字 == \"小明\") {"},
        // Not plain: a text, as before.
        {"set-var", {{"name", "分数"}, {"value", "alert(1)"}}, "分数 = \"alert(1)\";"},
        {"set-var", {{"name", "分数"}, {"value", "\"</script>\""}}, "分数 = \"\\\"\\u003c/script>\\\"\";"},
        {"repeat", {{"times", "a--b"}}, "for (let i = 0; i < \"a--b\"; i++) {"},
    };
    // Only the first strlen(line) characters of the generated code are compared, so lines after
    // the expected one do not matter. The generator wraps an operand in parentheses only where the
    // block's operators would otherwise split it. In the second random case, min "等级 + 1" is
    // subtracted and then added, giving "- (等级 + 1)" and "+ (等级 + 1)". A min of "等级 * 2" needs no
    // parentheses.
    for (const auto& c : cases) {
        BrickPtr brick = make(c.btype);
        // These values are set directly on the brick after make.
        for (const auto& [key, value] : c.props) brick->props.set(key, value);
        EXPECT_EQ(PageGenerator::gen_actions({brick}, 0).substr(0, std::string_view(c.line).size()), c.line)
            << c.btype;
    }
}

// The accepted form is an optional sign, then either a single 0 or digits not starting with 0.
// After that may come a point with at least one digit, and an exponent with digits. Only ASCII is
// allowed, with no spaces around it. So ".5" and "1e3" pass, while "1.", "010", "1e" and the
// full-width "３" do not.
TEST(SafeValues, NumbersReadTheSameInScriptAndStyle) {
    for (const char* yes : {"0", "7", "-3", "+2", "1.5", ".5", "0.25", "1e3", "2.5E-2", "100"})
        EXPECT_TRUE(is_plain_number(yes)) << yes;
    for (const char* no : {"", "-", ".", "1.", "010", "00", "1e", "1_000", "0x10", "３", " 3", "3 ", "NaN",
                           "Infinity", "1,5", "--1"})
        EXPECT_FALSE(is_plain_number(no)) << no;
}

// Letters from many scripts count as name characters. Reserved words and names such as undefined
// and location are refused, as are the ideographic space, an emoji and the lone byte 0xff.
TEST(SafeValues, NamesAreIdentifiersAndRewrittenNamesNeverMeetTypedOnes) {
    for (const char* yes : {"分数", "x", "_a1", "$", "Zeta", "とけい", "점수", "éa", "счёт"})
        EXPECT_TRUE(is_script_name(yes)) << yes;
    for (const char* no : {"", "1a", "a b", "a-b", "if", "await", "let", "undefined", "location", "分数！", "a\u3000b",
                           "😀", "\xff"})
        EXPECT_FALSE(is_script_name(no)) << no;
    // "$$" starts only rewritten names; a typed one is rewritten too.
    EXPECT_EQ(script_name("a b"), "$$a$20_b");
    // A typed name starting with "$$" is rewritten too, with each '$' becoming "$24_". So the
    // rewritten "$$a$20_b" gets the prefix and then "$24_$24_a$24_20_b", and can never equal a
    // name produced from "a b".
    EXPECT_EQ(script_name("$$a$20_b"), "$$$24_$24_a$24_20_b");
    // The ideographic space has a different code from the ASCII space, so the two rewritten names
    // differ.
    EXPECT_NE(script_name("a b"), script_name("a\u3000b"));
    // Spaces around a called name are dropped before the rewrite; the inner space is still
    // escaped.
    EXPECT_EQ(called_function_name(" 我的 函数 "), script_name("我的 函数"));
}

}  // namespace
}  // namespace tovani
