#pragma once
// The lines that changed between two texts, for a view that shows a large
// text and is told of its next version: it replaces only those lines
// instead of the whole text. No Qt.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tovani {

// Lines [old_first, old_first + old_count) of the old text, its bytes
// [old_begin, old_end), become the bytes [new_begin, new_end) of the new
// text (whole lines, newlines included). A line is what ends with "\n", or
// the rest after the last one.
struct LineHunk {
    std::size_t old_first = 0;
    std::size_t old_count = 0;
    std::size_t old_begin = 0;
    std::size_t old_end = 0;
    std::size_t new_begin = 0;
    std::size_t new_end = 0;
};

// The hunks that turn `before` into `after`, in text order. Equal texts give
// none. The changed lines are matched (Myers' shortest edit script) while
// they differ in at most `max_edits` lines; beyond that the hunks may
// replace more than changed, never less, and applying them still gives `after`.
// How many bytes two texts share at their start, and at their end (at most `most`).
std::size_t common_prefix(std::string_view a, std::string_view b);
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t most);

std::vector<LineHunk> line_hunks(std::string_view before, std::string_view after, std::size_t max_edits = 128);

}  // namespace tovani
