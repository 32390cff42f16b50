// The lines that changed between two texts: applied to the old text, the
// hunks give the new one, and a small change makes small hunks.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/text/line_diff.h"
#include "tests/text/sample_texts.h"

namespace tovani::testing {
namespace {

// `before` with its hunks applied, the way the pane applies them: whole old
// lines out, new bytes in.
std::string apply(const std::string& before, const std::string& after, const std::vector<LineHunk>& hunks) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < before.size();) {
        const std::size_t end = std::min(before.find('\n', at), before.size() - 1) + 1;
        lines.push_back(before.substr(at, end - at));
        at = end;
    }
    std::string out;
    std::size_t line = 0;
    for (const LineHunk& h : hunks) {
        EXPECT_LE(line, h.old_first);
        for (; line < h.old_first; ++line) out += lines.at(line);
        std::string old_lines;
        for (std::size_t k = h.old_first; k < h.old_first + h.old_count && k < lines.size(); ++k) old_lines += lines[k];
        EXPECT_EQ(before.substr(h.old_begin, h.old_end - h.old_begin), old_lines);
        out += after.substr(h.new_begin, h.new_end - h.new_begin);
        line += h.old_count;
    }
    EXPECT_LE(line, lines.size());
    for (; line < lines.size(); ++line) out += lines[line];
    return out;
}

TEST(LineDiffTest, HunksTurnTheOldTextIntoTheNewOne) {
    const std::string big = numbered_lines(2000);
    struct Case {
        const char* name;
        std::string before, after;
        std::size_t hunks;  // how many the change takes at most
        bool small;         // each hunk replaces a few lines, not the page
    };
    const std::vector<Case> cases = {
        {"equal", big, big, 0, true},
        {"from nothing", "", big, 1, false},
        {"to nothing", big, "", 1, false},
        {"one line in the middle", big, replaced(big, "第1000段", "第一千段"), 1, true},
        {"two places far apart", big, replaced(replaced(big, "第10段", "X"), "第1990段", "Y"), 2, true},
        {"lines inserted", big, replaced(big, "  <p>第500段", "  <b>新</b>\n  <i>新</i>\n  <p>第500段"), 1, true},
        {"last line without newline", big, big + "尾", 1, true},
        {"newline taken off the end", "a\nb\n", "a\nb", 1, true},
        {"a line split in two", "甲乙\n丙\n", "甲\n乙\n丙\n", 1, true},
        {"everything different", numbered_lines(300), big.substr(0, big.size() / 3) + "x", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LineHunk> hunks = line_hunks(c.before, c.after);
        EXPECT_LE(hunks.size(), c.hunks);
        EXPECT_EQ(apply(c.before, c.after, hunks), c.after);
        if (c.small)
            for (const LineHunk& h : hunks) {
                EXPECT_LE(h.old_count, 2u);
                EXPECT_LT(h.new_end - h.new_begin, 100u);
            }
    }
}

TEST(LineDiffTest, RandomEditsOfManyRepeatedLinesAreAppliedExactly) {
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"<div>\n", "</div>\n", "  <p>字</p>\n", "\n", "x", "y\n"};
    for (int round = 0; round < 300; ++round) {
        std::string before, after;
        for (int i = 0; i < 40; ++i) before += pieces[random() % pieces.size()];
        after = before;
        for (int edits = 1 + static_cast<int>(random() % 6); edits > 0; --edits) {
            const std::size_t at = after.empty() ? 0 : random() % after.size();
            if (random() % 2) after.insert(at, pieces[random() % pieces.size()]);
            else after.erase(at, random() % 12);
        }
        // A low limit as well, so giving up half-way is tried too.
        for (std::size_t limit : {std::size_t{128}, std::size_t{2}})
            ASSERT_EQ(apply(before, after, line_hunks(before, after, limit)), after) << round << " " << limit;
    }
}

}  // namespace
}  // namespace tovani::testing
