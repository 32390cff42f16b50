/*
 * Turns property values into forms that can stand bare in the page's script and style.
 * script_expression keeps a value that expression_binding recognises, adding parentheses when it
 * binds looser than `at_most`, and otherwise writes an escaped, double-quoted string literal.
 * Names the value rules accept are kept as typed; others are encoded, script names behind a "$$"
 * prefix with "$", hex and "_" for each rejected code point, style names with CSS hex escapes.
 * called_function_name and animation_name keep a fitting value with its plain blanks, else encode
 * the trimmed name.
 */
#include "editor/generator/safe_values.h"

#include <cstdio>

#include "editor/core/unicode.h"
#include "editor/core/value_rules.h"
#include "editor/generator/safe_text.h"

namespace tovani {
namespace {

std::string string_literal(std::string_view value) { return "\"" + escape_js_string(value) + "\""; }

// Lowercase hex without leading zeros, so code point 0x2D gives "2d"; sixteen bytes hold any
// 32-bit value.
std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(cp));
    return buf;
}

// Only the space character counts; an empty view also counts as all blanks.
bool only_blanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Whether `value` is `name` (its trimmed form) with nothing but plain blanks
// around it.
bool plain_blanks_around(std::string_view value, std::string_view name) {
    if (name.empty()) return only_blanks(value);
    // The first occurrence of the trimmed name is taken, and both sides around it must then be
    // only spaces.
    const std::size_t at = value.find(name);
    return at != std::string_view::npos && only_blanks(value.substr(0, at)) &&
           only_blanks(value.substr(at + name.size()));
}

}  // namespace

std::string script_expression(std::string_view value, Binding at_most) {
    const std::optional<Binding> binding = expression_binding(value);
    if (!binding) return string_literal(value);
    if (*binding <= at_most) return std::string(value);
    return "(" + std::string(value) + ")";
}

std::string script_name(std::string_view name) {
    if (script_name_as_typed(name)) return std::string(name);
    std::string out = "$$";
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t cp = unicode::next_code_point(name, pos);
        // '$' is always encoded, so output starting "$$" cannot be mistaken for an escape of
        // another name; a blank, for instance, becomes "$20_".
        if (cp != '$' && is_script_name_part(cp)) {
            unicode::append_utf8(out, cp);
        } else {
            out += '$';
            out += hex(cp);
            out += '_';
        }
    }
    return out;
}

std::string called_function_name(std::string_view value) {
    const std::string name = unicode::trim(value);
    if (value_fits(ValueKind::FunctionName, value) && plain_blanks_around(value, name)) return std::string(value);
    return script_name(name);
}

std::string animation_name(std::string_view value) {
    const std::string name = unicode::trim(value);
    if (value_fits(ValueKind::AnimationName, value) && plain_blanks_around(value, name)) return std::string(value);
    return style_name(name);
}

std::optional<std::string> script_operator(std::string_view value) {
    if (!value_fits(ValueKind::Operator, value)) return std::nullopt;
    return std::string(value);
}

std::string style_name(std::string_view name) {
    if (is_style_name(name)) return std::string(name);
    // Letters, '_' and any non-ASCII code point except U+FFFD may stand anywhere; digits and '-'
    // only after the first character.
    const auto plain = [](char32_t cp, bool first) {
        const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_' ||
                            (cp >= 0x80 && cp != 0xFFFD);
        return letter || (!first && ((cp >= '0' && cp <= '9') || cp == '-'));
    };
    std::string out;
    bool first = true;
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t cp = unicode::next_code_point(name, pos);
        if (plain(cp, first)) {
            unicode::append_utf8(out, cp);
        } else {
            out += '\\';
            // A NUL is written as the escape of U+FFFD, and the trailing blank ends the escape, so
            // a name "1a" becomes "\31 a".
            out += hex(cp == 0 ? 0xFFFD : cp);
            out += ' ';
        }
        first = false;
    }
    return out;
}

}  // namespace tovani
