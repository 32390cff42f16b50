#include <gtest/gtest.h>

#include "editor/core/unicode.h"

namespace tovani::unicode {
namespace {

TEST(UnicodeTest, TrimRemovesEveryKindOfWhiteSpace) {
    const std::pair<std::string, std::string> cases[] = {
        {"  bg.png ", "bg.png"},
        {"\u3000名字\u3000", "名字"},                     // ideographic space
        {"\t\n\u00a0\u2003x y\u2028\u205f", "x y"},   // inner blanks stay
        {"   ", ""},
        {"", ""},
        {"\u200bx", "\u200bx"},  // zero-width space is not white space
        {"x\xff \u3000", "x\xff"},  // broken bytes before white space
        {"\x80\x80\u3000", "\x80\x80"},
        {"\xe3\x80 ", "\xe3\x80"},  // a cut-off U+3000 is no white space
        {"\u3000", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(trim(in), out) << in;
        EXPECT_EQ(trim_view(in), out) << in;
    }
}

TEST(UnicodeTest, DecimalDigitsOfAnyScript) {
    EXPECT_EQ(decimal_value(U'7'), 7);
    EXPECT_EQ(decimal_value(U'\uFF15'), 5);      // full-width 5
    EXPECT_EQ(decimal_value(U'\u0669'), 9);      // Arabic-Indic 9
    EXPECT_EQ(decimal_value(U'\U0001D7CE'), 0);  // mathematical bold 0
    EXPECT_FALSE(decimal_value(U'a'));
    EXPECT_FALSE(decimal_value(U'\u00B2'));  // superscript two is no decimal digit
    EXPECT_FALSE(decimal_value(U'五'));
}

TEST(UnicodeTest, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8("中文 emoji 😀 \uFFFD"));
    EXPECT_FALSE(is_valid_utf8("\xff"));
    EXPECT_FALSE(is_valid_utf8("\xe4\xb8"));          // cut short
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
}

}  // namespace
}  // namespace tovani::unicode
