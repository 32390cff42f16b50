#pragma once
// Plain script expressions: what a beginner types where the page's script
// takes a value (设变量 等于, 变量加 加多少, 等一下 几秒, 随机数 最小 and 最大,
// 重复 几次, 如果 值), such as `分数 + 1`, `"小明"` or `(a + b) % 2 == 0`.
//
// A plain expression is made of numbers, names of page variables as they are
// written, true, false, null, quoted texts (single or double quotes, without
// a backslash or a line break), the operators + - * / %, the comparisons
// == != === !== < > <= >=, && || !, parentheses and blanks. Nothing in it can
// call, reach into an object, assign, or end the statement or the script
// element it stands in, so the page writes it exactly as typed.
//
// The checker reads the text once, token by token as the browser's script
// reader would, and refuses what it does not know. Its length and the depth
// of its parentheses are bounded, so no text makes it slow or deep.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovani {

// The loosest operator outside parentheses, from the tightest: the page
// puts an expression in parentheses where its block's own operators would
// bind tighter (几秒 is multiplied by 1000).
enum class Binding {
    Operand,         // a number, a name, a text, a parenthesis, or one after ! + -
    Multiplicative,  // * / %
    Additive,        // + -
    Relational,      // < > <= >=
    Equality,        // == != === !==
    Logical,         // && ||
};

// Longer texts and deeper parentheses are no plain expressions.
inline constexpr std::size_t kMaxExpressionBytes = 65536;
inline constexpr int kMaxExpressionDepth = 64;

// The binding of `text` when it is a plain expression, otherwise nothing.
std::optional<Binding> plain_expression(std::string_view text);

}  // namespace tovani
