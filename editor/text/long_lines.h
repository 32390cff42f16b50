#pragma once
// Lines too long to lay out: Qt lays out a whole line at once, and a line of
// tens of millions of characters (a huge text in one element) would hold the
// interface for many seconds. The code pane shows such a line by its
// beginning and says how long it is; the page itself is not changed.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovani {

// Longest line the code pane shows whole, in bytes.
inline constexpr std::size_t MAX_SHOWN_LINE_BYTES = 1'000'000;
// What it shows of a longer one.
inline constexpr std::size_t SHOWN_OF_LONG_LINE_BYTES = 10'000;

bool has_overlong_line(std::string_view text, std::size_t max = MAX_SHOWN_LINE_BYTES);

// `text` with every line longer than `max` bytes cut to its first `shown`
// bytes (at a character boundary) and a note of its length in characters.
std::string with_long_lines_cut(std::string_view text, std::size_t max = MAX_SHOWN_LINE_BYTES,
                                std::size_t shown = SHOWN_OF_LONG_LINE_BYTES);

}  // namespace tovani
