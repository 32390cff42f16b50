/*
 * Decodes and encodes UTF-8 and classifies code points. On any malformed sequence, next_code_point
 * yields U+FFFD while moving only one byte. is_valid_utf8 relies on this to tell a failure from a
 * real U+FFFD, and trim_view relies on it to step over bad bytes. decimal_value finds a
 * character's digit run by a binary search over the table of zeros.
 */
#include "editor/core/unicode.h"

#include <algorithm>
#include <array>

namespace tovani::unicode {
namespace {

// First code point (the zero) of every run of ten decimal digits, Unicode 14
// (the character data of the embedded Python 3.11).
constexpr std::array<char32_t, 66> kDigitZeros = {
    0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,   0xC66,
    0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,
    0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,
    0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0,
    0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x16A60,
    0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0,
};

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Needs pos < text.size(). Example: the bytes C3 A9 give lead bits 0x03, then (0x03 << 6) | 0x29 =
// 0xE9, and pos moves by two.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + extra >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past 0x10FFFF and
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Plain ASCII needs no decoding.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = next_code_point(text, pos);
        // A genuine U+FFFD takes three bytes; a decoding failure advances one.
        if (cp == kReplacement && pos - start != 3) return false;
    }
    return true;
}

// Example: 0x4E2D takes three bytes: 0xE0 | 0x4 = 0xE4, 0x80 | 0x38 = 0xB8, 0x80 | 0x2D = 0xAD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_space(char32_t cp) {
    switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::optional<int> decimal_value(char32_t cp) {
    // upper_bound finds the first zero above cp, so the one before it is the nearest zero at or
    // below cp. Example: 0x665 gives zero 0x660 and value 5. 0x670 is 16 past that zero and gives
    // nothing, and anything below 0x30 finds no zero at all.
    auto it = std::upper_bound(kDigitZeros.begin(), kDigitZeros.end(), cp);
    if (it == kDigitZeros.begin()) return std::nullopt;
    const char32_t zero = *(it - 1);
    if (cp - zero < 10) return static_cast<int>(cp - zero);
    return std::nullopt;
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

std::string_view trim_view(std::string_view text) {
    // Both ends are cut by whole characters, so a multi-byte space such as 0x3000 goes entirely
    // and no character is split.
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Leading white space.
    while (begin < end) {
        std::size_t next = begin;
        if (!is_space(next_code_point(text, next))) break;
        begin = next;
    }
    // Trailing white space, from the end: a picture's address can be
    // megabytes long. White space is always a whole, valid character, so a
    // character that does not decode to the very end is no white space.
    while (end > begin) {
        // Steps back to character_start of the last byte, never before begin, so the scan from the
        // end cannot reach into the part already cut at the front.
        const std::size_t start = std::max(begin, character_start(text, end - 1));
        std::size_t next = start;
        if (!is_space(next_code_point(text, next)) || next != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace tovani::unicode
