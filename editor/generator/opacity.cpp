#include "editor/generator/opacity.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "editor/core/unicode.h"

namespace tovani {
namespace {

// Python's int() refuses longer digit strings (leading zeros count).
constexpr std::size_t kMaxDigits = 4300;

// White space around a number: Unicode's White_Space. Python's int() takes
// exactly these; the separators U+001C..U+001F, white space to str.isspace(),
// make it fail.
bool is_number_space(char32_t cp) { return unicode::is_space(cp) && !(cp >= 0x1C && cp <= 0x1F); }

std::string_view trim_number(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_number_space(unicode::next_code_point(text, next))) break;
        begin = next;
    }
    // Trailing: walk forward remembering where the last non-space ended.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < text.size();) {
        const bool space = is_number_space(unicode::next_code_point(text, pos));
        if (!space) end = pos;
    }
    return text.substr(begin, end - begin);
}

// Sign and ASCII digits of a whole number in Python's int() syntax, or nullopt.
std::optional<std::string> read_whole_number(std::string_view raw) {
    const std::string_view text = trim_number(raw);
    std::string number;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') number += '-';
        ++pos;
    }
    std::size_t digits = 0;
    bool after_underscore = false;
    while (pos < text.size()) {
        if (text[pos] == '_') {
            // Only between two digits, never two in a row.
            if (digits == 0 || after_underscore) return std::nullopt;
            after_underscore = true;
            ++pos;
            continue;
        }
        const std::optional<int> digit = unicode::decimal_value(unicode::next_code_point(text, pos));
        if (!digit) return std::nullopt;
        number += static_cast<char>('0' + *digit);
        ++digits;
        after_underscore = false;
    }
    if (digits == 0 || after_underscore || digits > kMaxDigits) return std::nullopt;
    return number;
}

}  // namespace

std::string python_float_repr(double x) {
    if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
    char buf[64];
    // Shortest round-trip digits in the form d.ddde±XX.
    const auto result = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    const std::size_t e_pos = sci.find('e');
    std::string_view mantissa = sci.substr(0, e_pos);
    const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    const int point = exponent + 1;  // digits before the decimal point
    std::string out = sign;
    if (point > 16 || point <= -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, point) + "." + digits.substr(point);
    }
    return out;
}

std::string opacity_css(const std::string* value) {
    static const std::string kFallback = "1";
    if (!value) return kFallback;
    const std::optional<std::string> number = read_whole_number(*value);
    if (!number) return kFallback;
    // strtod rounds the exact decimal quotient once, to nearest, ties to even.
    const std::string quotient = *number + "e-2";
    errno = 0;
    const double x = std::strtod(quotient.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(x)) return kFallback;
    return python_float_repr(x == 0 ? 0.0 : x);  // int("-0") is plain zero
}

}  // namespace tovani
