#include "editor/text/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace tovani {

namespace {
// memcmp in blocks finds where two large texts part far faster than a
// byte loop; the last block is then walked.
constexpr std::size_t COMPARED_BLOCK = 4096;
}  // namespace

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at + COMPARED_BLOCK <= most && std::memcmp(a.data() + at, b.data() + at, COMPARED_BLOCK) == 0)
        at += COMPARED_BLOCK;
    while (at < most && a[at] == b[at]) ++at;
    return at;
}

std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t most) {
    most = std::min({most, a.size(), b.size()});
    std::size_t at = 0;
    while (at + COMPARED_BLOCK <= most && std::memcmp(a.data() + a.size() - at - COMPARED_BLOCK,
                                                     b.data() + b.size() - at - COMPARED_BLOCK, COMPARED_BLOCK) == 0)
        at += COMPARED_BLOCK;
    while (at < most && a[a.size() - 1 - at] == b[b.size() - 1 - at]) ++at;
    return at;
}

namespace {

// One line: where it starts and ends (after its newline), and its hash.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t hash = 0;
};

std::vector<Line> split_lines(std::string_view text, std::size_t from, std::size_t to) {
    std::vector<Line> lines;
    std::size_t at = from;
    while (at < to) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string_view::npos || newline >= to ? to : newline + 1;
        lines.push_back({at, end, std::hash<std::string_view>{}(text.substr(at, end - at))});
        at = end;
    }
    return lines;
}

// The lines of two texts that the diff compares, with their texts.
struct Sides {
    std::string_view old_text, new_text;
    const std::vector<Line>& a;
    const std::vector<Line>& b;

    bool same(std::size_t i, std::size_t j) const {
        return a[i].hash == b[j].hash &&
               old_text.substr(a[i].begin, a[i].end - a[i].begin) == new_text.substr(b[j].begin, b[j].end - b[j].begin);
    }
};

// Myers' greedy shortest edit script over the lines, with the furthest
// reach of every diagonal kept per step for the walk back. Returns the
// pairs of matched lines, or nothing when more than `max_edits` differ.
bool match_lines(const Sides& s, std::size_t max_edits, std::vector<std::pair<std::size_t, std::size_t>>& matched) {
    const auto n = static_cast<std::ptrdiff_t>(s.a.size());
    const auto m = static_cast<std::ptrdiff_t>(s.b.size());
    const auto limit = static_cast<std::ptrdiff_t>(std::min<std::size_t>(max_edits, static_cast<std::size_t>(n + m)));
    const std::ptrdiff_t offset = limit + 1;
    std::vector<std::ptrdiff_t> reach(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<std::ptrdiff_t>> trace;
    for (std::ptrdiff_t d = 0; d <= limit; ++d) {
        trace.push_back(reach);
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            const auto at = static_cast<std::size_t>(k + offset);
            std::ptrdiff_t x = (k == -d || (k != d && reach[at - 1] < reach[at + 1])) ? reach[at + 1] : reach[at - 1] + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && s.same(static_cast<std::size_t>(x), static_cast<std::size_t>(y))) ++x, ++y;
            reach[at] = x;
            if (x < n || y < m) continue;
            // Walk back from the end through the kept reaches.
            for (std::ptrdiff_t step = d; step > 0; --step) {
                const std::vector<std::ptrdiff_t>& before = trace[static_cast<std::size_t>(step)];
                const auto here = static_cast<std::size_t>(k + offset);
                const bool down = k == -step || (k != step && before[here - 1] < before[here + 1]);
                const std::ptrdiff_t prev_k = down ? k + 1 : k - 1;
                const std::ptrdiff_t prev_x = before[static_cast<std::size_t>(prev_k + offset)];
                const std::ptrdiff_t start_x = down ? prev_x : prev_x + 1;
                while (x > start_x) --x, matched.emplace_back(x, x - k);
                x = prev_x;
                k = prev_k;
            }
            while (x > 0) --x, matched.emplace_back(x, x - k);
            std::reverse(matched.begin(), matched.end());
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<LineHunk> line_hunks(std::string_view before, std::string_view after, std::size_t max_edits) {
    if (before == after) return {};
    // What both share at the start and the end, in whole lines, is left out
    // of the comparison: an edit of a large page is mostly that.
    std::size_t head = common_prefix(before, after);
    head = head == 0 ? 0 : before.rfind('\n', head - 1) + 1;  // npos + 1 is 0
    std::size_t tail = common_suffix(before, after, std::min(before.size(), after.size()) - head);
    // Back to the start of a line in both; a last line without newline is whole only when both end alike.
    while (tail > 0 && before[before.size() - tail - 1] != '\n') --tail;

    const std::vector<Line> a = split_lines(before, head, before.size() - tail);
    const std::vector<Line> b = split_lines(after, head, after.size() - tail);
    const std::size_t first_line = static_cast<std::size_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(head), '\n'));

    std::vector<std::pair<std::size_t, std::size_t>> matched;
    if (!match_lines({before, after, a, b}, max_edits, matched)) matched.clear();
    matched.emplace_back(a.size(), b.size());  // the end closes the last hunk

    std::vector<LineHunk> hunks;
    std::size_t i = 0, j = 0;
    for (const auto& [mi, mj] : matched) {
        if (mi > i || mj > j) {
            const auto old_at = [&](std::size_t k) { return k < a.size() ? a[k].begin : before.size() - tail; };
            const auto new_at = [&](std::size_t k) { return k < b.size() ? b[k].begin : after.size() - tail; };
            hunks.push_back({first_line + i, mi - i, old_at(i), old_at(mi), new_at(j), new_at(mj)});
        }
        i = mi + 1;
        j = mj + 1;
    }
    return hunks;
}

}  // namespace tovani
