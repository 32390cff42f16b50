// The code pane's text: each page held exactly with its line index, only the
// differing bytes replaced, typing with its own undo steps.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/text/pane_text.h"
#include "tests/text/sample_texts.h"

namespace tovani::testing {
namespace {

// The text, its line index and its longest line agree with a plain split.
void expect_consistent(const PaneText& pane, const std::string& text) {
    ASSERT_EQ(pane.text(), text);
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n') starts.push_back(at + 1);
    ASSERT_EQ(pane.line_count(), starts.size());
    std::size_t longest = 0;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(pane.line_start(line), starts[line]) << line;
        longest = std::max(longest, pane.line(line).size());
        ASSERT_EQ(pane.line_of(starts[line]), line);
    }
    EXPECT_GE(pane.longest_line(), longest);
}

TEST(PaneTextTest, EachPageIsHeldExactlyAndOnlyTheDifferingBytesAreReplaced) {
    const std::string big = numbered_lines(2000);
    struct Case {
        const char* name;
        std::string after;
        std::size_t most_replaced;  // bytes the change may take away at most
        bool from_nothing = false;
    };
    const std::vector<Case> cases = {
        {"equal", big, 0},
        {"one line in the middle", replaced(big, "第1000段", "第一千段"), 8},
        {"lines inserted", replaced(big, "  <p>第500段", "  <b>新</b>\n  <i>新</i>\n  <p>第500段"), 0},
        {"last line without newline", big + "尾", 0},
        {"everything different", numbered_lines(300).substr(5) + "x", big.size()},
        {"to nothing", "", big.size()},
        {"from nothing", big, 0, true},
        {"newline taken off the end", replaced(big, "第1999段</p>\n", "第1999段</p>"), 1},
        {"a line split in two", replaced(big, "第7段", "第\n7段"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneText pane;
        pane.show(c.from_nothing ? "" : big);
        std::size_t removed = 0;
        for (const PaneText::Change& change : pane.show(c.after)) removed += change.removed;
        EXPECT_LE(removed, c.most_replaced);
        expect_consistent(pane, c.after);
    }
}

TEST(PaneTextTest, RandomTypingUndoAndPagesKeepTheLinesExact) {
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"<div>\n", "</div>\n", "  <p>字</p>\n", "\n", "x", "好\n"};
    PaneText pane;
    std::string text;
    std::vector<std::string> before_steps;
    for (int round = 0; round < 300; ++round) {
        const std::size_t from = text.empty() ? 0 : random() % text.size();
        const std::size_t to = std::min(text.size(), from + random() % 12);
        // Whole characters only, as the pane's cursor never stands inside one.
        const auto boundary = [&](std::size_t at) {
            while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
            return at;
        };
        const std::size_t a = boundary(from), b = boundary(to);
        switch (random() % 4) {
        case 0: {  // a page: new text around the old
            std::string page = text;
            page.insert(a, pieces[random() % pieces.size()]);
            pane.show(page);
            text = page;
            before_steps.clear();
            break;
        }
        case 1:
            if (pane.can_undo()) {
                pane.undo();
                text = before_steps.back();
                before_steps.pop_back();
                break;
            }
            [[fallthrough]];
        default: {
            const std::string with = pieces[random() % pieces.size()];
            before_steps.push_back(text);
            pane.type(a, b, with);
            text.replace(a, b - a, with);
        }
        }
        ASSERT_NO_FATAL_FAILURE(expect_consistent(pane, text)) << round;
    }
}

TEST(PaneTextTest, PositionsFollowAChangeAndTypedKeysAreOneStep) {
    // Before a change a position stays, after it it moves along, inside it it
    // goes to the change's start.
    const PaneText::Change change{10, 4, 7};
    EXPECT_EQ(change.moved(3), 3u);
    EXPECT_EQ(change.moved(10), 10u);
    EXPECT_EQ(change.moved(12), 10u);
    EXPECT_EQ(change.moved(14), 17u);
    EXPECT_EQ(change.moved(20), 23u);

    // "好" and "如" share their first byte: the change starts on the character.
    PaneText pane;
    pane.show("<p>好</p>");
    EXPECT_EQ(pane.show("<p>如</p>").at(0).from, 3u);

    // Keys typed one after another are one step; a page forgets the steps.
    pane.type(0, 0, "a", true);
    pane.type(1, 1, "b", true);
    pane.type(2, 2, "c", true);
    pane.type(0, 1, "X");
    EXPECT_EQ(pane.text(), "Xbc<p>如</p>");
    pane.undo();
    EXPECT_EQ(pane.text(), "abc<p>如</p>");
    pane.undo();
    EXPECT_EQ(pane.text(), "<p>如</p>");
    EXPECT_FALSE(pane.can_undo());
    pane.redo();
    EXPECT_EQ(pane.text(), "abc<p>如</p>");
    pane.show("<p>新</p>");
    EXPECT_FALSE(pane.can_undo());
    EXPECT_FALSE(pane.can_redo());
    EXPECT_EQ(utf16_index("a好😀b", 8), 4);
    EXPECT_EQ(utf8_offset("a好😀b", 4), 8u);
}

}  // namespace
}  // namespace tovani::testing
