/*
 * Finds and shortens lines too long for the pane. Both public functions walk the text with
 * for_each_line, which passes each line's start, its length and whether a "\n" followed it to a
 * callback, and stops early when the callback returns false. The cut version copies short lines
 * unchanged and replaces a long one with its first bytes and a note of its length in characters.
 */
#include "editor/text/long_lines.h"

#include <cstring>

#include "editor/core/unicode.h"

namespace tovani {

namespace {

using unicode::is_continuation;

// Counts characters by counting every byte that does not continue a UTF-8 sequence.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += !is_continuation(c);
    return n;
}

// Calls `line(begin, length)` for every line, without its "\n".
template <class Line>
void for_each_line(std::string_view text, Line line) {
    // A text ending in "\n" yields an empty last line: for "ab\n" the calls are (0, 2, true) and
    // then (3, 0, false), after which begin passes the size.
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const void* found = std::memchr(text.data() + begin, '\n', text.size() - begin);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        if (!line(begin, end - begin, found != nullptr)) return;
        begin = end + 1;
    }
}

}  // namespace

bool has_overlong_line(std::string_view text, std::size_t max) {
    bool found = false;
    for_each_line(text, [&](std::size_t, std::size_t length, bool) {
        found = length > max;
        return !found;
    });
    return found;
}

std::string with_long_lines_cut(std::string_view text, std::size_t max, std::size_t shown) {
    std::string out;
    for_each_line(text, [&](std::size_t begin, std::size_t length, bool more) {
        const std::string_view line = text.substr(begin, length);
        if (length <= max) {
            out += line;
        } else {
            std::size_t cut = shown;
            while (cut > 0 && is_continuation(line[cut])) --cut;
            out += line.substr(0, cut);
            out += "……（这一行有 " + std::to_string(characters(line)) + " 个字符，太长了，这里只显示开头）";
        }
        if (more) out += '\n';
        return true;
    });
    return out;
}

}  // namespace tovani
