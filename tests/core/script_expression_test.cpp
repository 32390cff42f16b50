// Plain expressions: what a beginner types in the script's value fields is
// written as typed; anything that could call, reach into an object, assign
// or leave its place is not a plain expression, however it is dressed up.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/script_expression.h"
#include "editor/core/value_rules.h"

namespace tovani {
namespace {

TEST(ScriptExpression, BeginnerExpressionsAreTakenWithTheirLoosestOperator) {
    const std::pair<const char*, Binding> cases[] = {
        {"3", Binding::Operand},
        {"分数", Binding::Operand},
        {"\"小明\"", Binding::Operand},
        {"'单引号 \"里面\" 的字'", Binding::Operand},
        {"\"\"", Binding::Operand},
        {"true", Binding::Operand},
        {"null", Binding::Operand},
        {"-分数", Binding::Operand},
        {"!(分数 > 3)", Binding::Operand},
        {"+ +1", Binding::Operand},       // two signs with a blank are two signs
        {"- -1", Binding::Operand},
        {"(分数 + 1)", Binding::Operand},
        {"1e999", Binding::Operand},      // Infinity: a number all the same
        {".5", Binding::Operand},
        {"3 * 2", Binding::Multiplicative},
        {"金币 % 2", Binding::Multiplicative},
        {"分数 / 10", Binding::Multiplicative},
        {"分数 + 1", Binding::Additive},
        {"分数+1", Binding::Additive},
        {"分数\u3000+\u30001", Binding::Additive},  // the blank of Chinese input
        {"a - -1", Binding::Additive},
        {"等级 * 10 - 1", Binding::Additive},
        {"\"分数：\" + 分数", Binding::Additive},
        {"分数 <= 10", Binding::Relational},
        {"a<b", Binding::Relational},
        {"(a + b) % 2 == 0", Binding::Equality},
        {"a !== b", Binding::Equality},
        {"5 && 分数 < 10", Binding::Logical},
        {"!a || b && c", Binding::Logical},
        {" 3 ", Binding::Operand},
        // Names that are no keywords are names, whatever a window holds under
        // them: without a call or a "." they only read a value.
        {"alert", Binding::Operand},
        {"eval", Binding::Operand},
        {"fetch + 1", Binding::Additive},
        {"constructor", Binding::Operand},
        {"__proto__", Binding::Operand},
        {"i", Binding::Operand},
        {"$", Binding::Operand},
        // A text may hold what would be code outside it.
        {"\"alert(1); x = 2, [y]\"", Binding::Operand},
        {"\"a < b > c -->\"", Binding::Operand},
        {"'<script>'", Binding::Operand},
    };
    for (const auto& [text, binding] : cases) {
        const std::optional<Binding> got = plain_expression(text);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(*got, binding) << text;
    }
}

TEST(ScriptExpression, AnythingElseIsNoPlainExpression) {
    const char* refused[] = {
        "", "   ", "()", "(", ")", "(1))", "1 +", "* 2", "分数 分数", "3 次", "3次",
        // Calls, members, assignment, commas, templates, other operators.
        "alert(1)", "alert (1)", "分数.toString", "a[0]", "分数 = 1", "分数 += 1", "a, b", "`3`", "`${1}`",
        "a ? b : c", "a ?? b", "a?.b", "a ** 2", "a << 1", "a >> 1", "a & b", "a | b", "a ^ b", "~a", "a &&= b",
        "a => a", "typeof a", "void 0", "new Date", "a in b", "a instanceof b", "delete a", "await a", "{}", "[]",
        "a;b", "#a", "@a", "a:b", "/x/", "a ! b",
        // Two signs without a blank change a variable or start a comment.
        "a--b", "a++", "++a", "--a", "a-->b", "-->", "a <!-- b", "<!--", "a //x", "a /* x */",
        // Texts: no escape, no line break, nothing that ends the script element.
        "\"a\\u0022\"", "'it\\'s'", "\"a\nb\"", "\"a\rb\"", "\"a\u2028b\"", "\"a\u2029b\"", "\"a\tb\"",
        "\"a\x01\"", "\"a\u0085\"", "\"</script><script>alert(1)</script>\"", "'</SCRIPT>'", "\"<!--\"",
        "\"abc", "'abc\"", "\"\xff\"",
        // Numbers as in a number field.
        "010", "00", "1.", "1..2", "1.2.3", "1e", "0x10", "1_000", "1n", "３",
        // Names: only those written as typed, so every one is a page variable's.
        "let", "if", "this", "undefined", "NaN", "Infinity", "window", "document", "location", "top", "$$a",
        "$$我的$20_分数", "a\u200db", "\\u0061",
        // Blanks other than the two plain ones, and a line break between tokens.
        "1\t+ 1", "1\n+ 1", "1\u2028+ 1", "1\u00a0+ 1",
    };
    for (const char* text : refused) EXPECT_FALSE(plain_expression(text).has_value()) << text;
}

TEST(ScriptExpression, LengthAndDepthAreBounded) {
    const auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_TRUE(plain_expression(nested(kMaxExpressionDepth)).has_value());
    EXPECT_FALSE(plain_expression(nested(kMaxExpressionDepth + 1)).has_value());
    EXPECT_FALSE(plain_expression(std::string(100000, '(')).has_value());
    EXPECT_FALSE(plain_expression(nested(30000)).has_value());
    std::string signs;
    for (int i = 0; i < 20000; ++i) signs += "- ";
    EXPECT_TRUE(plain_expression(signs + "1").has_value());  // a long chain of signs is read in a loop

    std::string longest = "\"" + std::string(kMaxExpressionBytes - 2, 'a') + "\"";
    EXPECT_TRUE(plain_expression(longest).has_value());
    EXPECT_FALSE(plain_expression(longest + " ").has_value());
    EXPECT_FALSE(plain_expression(std::string(1000000, 'a')).has_value());
    std::string sum = "1";
    while (sum.size() < 1000000) sum += " + 1";
    EXPECT_FALSE(plain_expression(sum).has_value());
    // A number stays a number in its field however long.
    EXPECT_TRUE(value_fits(ValueKind::Expression, std::string(1000000, '7')));
    EXPECT_EQ(expression_binding(std::string(1000000, '7')), Binding::Operand);
}

}  // namespace
}  // namespace tovani
