#include "editor/core/script_expression.h"

#include <algorithm>

#include "editor/core/unicode.h"
#include "editor/core/value_rules.h"

namespace tovani {
namespace {

enum class Token {
    End,
    Operand,  // a number, a name, true, false, null, a quoted text
    Open,
    Close,
    Sign,     // + or -: in front of an operand or between two
    Not,
    Binary,   // every other operator
    Invalid,  // anything else, and what the script would read as more than the checker sees
};

struct Lexed {
    Token token;
    Binding binding = Binding::Operand;  // of a Sign or Binary between two operands
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the tokens of an expression one by one, where the browser's script
// reader would split them: "--" is one token (and no plain one), "<=" is one.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    Lexed next() {
        skip_blanks();
        if (pos_ >= text_.size()) return {Token::End};
        const char c = text_[pos_];
        const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        switch (c) {
        case '(': ++pos_; return {Token::Open};
        case ')': ++pos_; return {Token::Close};
        case '+':
        case '-':
            // "++" and "--" change a variable, "+=" and "-=" assign; "-->"
            // and "<!--" would even start a comment.
            if (after == c || after == '=') return invalid();
            ++pos_;
            return {Token::Sign, Binding::Additive};
        case '*':
        case '%':
            if (after == '*' || after == '=') return invalid();
            ++pos_;
            return {Token::Binary, Binding::Multiplicative};
        case '/':
            // "//" and "/*" start comments.
            if (after == '/' || after == '*' || after == '=') return invalid();
            ++pos_;
            return {Token::Binary, Binding::Multiplicative};
        case '<':
        case '>':
            if (after == c) return invalid();  // shifts
            pos_ += after == '=' ? 2 : 1;
            return {Token::Binary, Binding::Relational};
        case '=':
            if (at("===")) return operator_of(3, Binding::Equality);
            if (at("==")) return operator_of(2, Binding::Equality);
            return invalid();  // "=" assigns, "=>" makes a function
        case '!':
            if (at("!==")) return operator_of(3, Binding::Equality);
            if (at("!=")) return operator_of(2, Binding::Equality);
            ++pos_;
            return {Token::Not};
        case '&':
        case '|':
            if (after != c || (pos_ + 2 < text_.size() && text_[pos_ + 2] == '=')) return invalid();
            return operator_of(2, Binding::Logical);
        case '"':
        case '\'':
            return quoted(c);
        default: break;
        }
        if (is_digit(c) || (c == '.' && is_digit(after))) return number();
        return name();
    }

private:
    bool at(std::string_view what) const { return text_.substr(pos_, what.size()) == what; }
    Lexed operator_of(std::size_t length, Binding binding) {
        pos_ += length;
        return {Token::Binary, binding};
    }
    static Lexed invalid() { return {Token::Invalid}; }

    // Blanks: the plain one and the ideographic one of Chinese input.
    void skip_blanks() {
        for (;;) {
            if (at(" ")) pos_ += 1;
            else if (at("\u3000")) pos_ += 3;
            else return;
        }
    }

    // Digits without a leading zero, an optional fraction and exponent, as
    // in a number field; nothing of a name may follow ("3次", "1_000", "0x1").
    Lexed number() {
        const std::size_t start = pos_;
        const auto digits = [this] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
            return pos_ - from;
        };
        const std::size_t int_digits = digits();
        if (int_digits > 1 && text_[start] == '0') return invalid();
        if (at(".")) {
            ++pos_;
            if (digits() == 0) return invalid();
        }
        if (at("e") || at("E")) {
            ++pos_;
            if (at("+") || at("-")) ++pos_;
            if (digits() == 0) return invalid();
        }
        if (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '.' || c == '\\') return invalid();
            std::size_t next = pos_;
            if (is_script_name_part(unicode::next_code_point(text_, next))) return invalid();
        }
        return {Token::Operand};
    }

    // A page variable as it is written, or true, false, null. A name that the
    // name rule rewrites (a reserved word, "$$…", "window") is none: it is
    // not the name of the variable a block sets.
    Lexed name() {
        const std::size_t start = pos_;
        for (;;) {
            std::size_t next = pos_;
            if (next >= text_.size() || !is_script_name_part(unicode::next_code_point(text_, next))) break;
            pos_ = next;
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word.empty()) return invalid();
        if (word == "true" || word == "false" || word == "null" || script_name_as_typed(word)) return {Token::Operand};
        return invalid();
    }

    // A text between two quotes of the same kind: no backslash (an escape
    // could make any character), no line break, no control character, and
    // neither "</" nor "<!--", which end the script element or keep it from
    // ending whatever the script reader thinks of them.
    Lexed quoted(char quote) {
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == quote) {
                ++pos_;
                return {Token::Operand};
            }
            if (c == '\\' || (c == '<' && (at("</") || at("<!--")))) return invalid();
            const std::size_t start = pos_;
            const char32_t cp = unicode::next_code_point(text_, pos_);
            const bool broken = cp == 0xFFFD && text_.substr(start, pos_ - start) != "\uFFFD";
            if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || broken) return invalid();
        }
        return invalid();  // no closing quote
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

class Checker {
public:
    explicit Checker(std::string_view text) : reader_(text) {}

    std::optional<Binding> whole() {
        const std::optional<Binding> binding = sequence(0);
        if (!binding || ended_ != Token::End) return std::nullopt;
        return binding;
    }

private:
    // Operands with an operator between each two, up to the token after the
    // last operand (kept in ended_): the end of the text, or the ")" of the
    // parenthesis at `depth`. Any mix of these operators is a valid script
    // expression, so the sequence is all there is to check.
    std::optional<Binding> sequence(int depth) {
        Binding loosest = Binding::Operand;
        for (;;) {
            Lexed token = reader_.next();
            while (token.token == Token::Sign || token.token == Token::Not) token = reader_.next();
            if (token.token == Token::Open) {
                if (depth + 1 > kMaxExpressionDepth) return std::nullopt;
                if (!sequence(depth + 1) || ended_ != Token::Close) return std::nullopt;
            } else if (token.token != Token::Operand) {
                return std::nullopt;
            }
            const Lexed after = reader_.next();
            if (after.token != Token::Binary && after.token != Token::Sign) {
                ended_ = after.token;
                return loosest;
            }
            loosest = std::max(loosest, after.binding);
        }
    }

    Reader reader_;
    Token ended_ = Token::Invalid;
};

}  // namespace

std::optional<Binding> plain_expression(std::string_view text) {
    if (text.size() > kMaxExpressionBytes) return std::nullopt;
    return Checker(text).whole();
}

}  // namespace tovani
