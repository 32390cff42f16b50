/*
 * Escapes user text for each place it lands in the page: element texts and attributes, script
 * string content, CSS string content, bare style values, and extension script or style blocks.
 * Every function works byte by byte, so multibyte UTF-8 passes through untouched except the
 * U+2028/U+2029 sequences inside script strings. Several functions first check for any special
 * byte and return a plain copy when there is none. escape_html wraps append_escaped_html, and the
 * two block guards share break_closing_tags, differing only in whether "<!--" is broken as well.
 */
#include "editor/generator/safe_text.h"

#include <algorithm>

namespace tovani {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// substr at a position equal to the size gives an empty view, so a '<' at the very end compares
// unequal instead of throwing; callers never pass a larger position.
bool starts_with_at(std::string_view text, std::size_t pos, std::string_view what) {
    return text.substr(pos, what.size()) == what;
}

}  // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    append_escaped_html(out, text);
    return out;
}

void append_escaped_html(std::string& out, std::string_view text) {
    // Plain characters go out in runs: element texts rarely hold a special one.
    const auto special = [](char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; };
    // `run` marks the start of the plain bytes not yet written; each special byte flushes
    // text[run, i) and then its entity, and the final append flushes the tail, so "a<b" becomes
    // "a", "&lt;", "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!special(c)) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Only the apostrophe reaches here, since `special` admits just these five bytes.
        default: out += "&#x27;";
        }
    }
    out.append(text.data() + run, text.size() - run);
}

std::string escape_js_string(std::string_view text) {
    // Fast path: a value with none of the bytes handled below is returned as a copy without
    // building it byte by byte.
    const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '\\' || c == '"' || c == '<' || c == 0xE2;  // 0xE2 leads U+2028/9
    });
    if (plain) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '<': out += "\\u003c"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            continue;
        }
        // U+2028 and U+2029 end a line in older script engines.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            const auto last = static_cast<unsigned char>(text[i + 2]);
            if (last == 0xA8 || last == 0xA9) {
                out += last == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string escape_css_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || c == '<') {
            // Hex escape; the blank ends it so a following hex digit stays text.
            out += '\\';
            // The leading zero is dropped below 0x10, so a tab becomes "\9 ", 0x1F becomes "\1f "
            // and '<' becomes "\3c ".
            if (c >= 0x10) out += kHex[c >> 4];
            out += kHex[c & 0xF];
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

std::string guard_style_value(std::string_view text) {
    // No '<' and no quote means nothing to guard, so the value is copied unchanged.
    if (text.find_first_of("<\"'") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '<') {
            out += "\\3c ";
        } else if (c == '"' || c == '\'') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// A backslash after every "<" that starts "</" (and "<!--" when asked), so the
// text cannot end the element it stands in; both languages read "<\/" as "</".
std::string break_closing_tags(std::string_view text, bool comments) {
    if (text.find('<') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != '<') continue;
        // Only the byte after '<' is inspected, so "</x" becomes "<\/x" and, for scripts, "<!--"
        // becomes "<\!--"; a lone '<' stays as it is.
        if (starts_with_at(text, i + 1, "/") || (comments && starts_with_at(text, i + 1, "!--"))) out += '\\';
    }
    return out;
}

}  // namespace

std::string guard_script(std::string_view text) { return break_closing_tags(text, true); }

std::string guard_style_block(std::string_view text) { return break_closing_tags(text, false); }

}  // namespace tovani
