// The code pane and the page at any size: the pane replaces only the lines
// that changed, and the page follows a burst of edits in one run.
#include <random>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "ui_support.h"
#include "editor/views/line_diff.h"
#include "editor/views/long_lines.h"
#include "tests/support/mixed_page.h"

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

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "  <p>第" + std::to_string(i) + "段</p>\n";
    return text;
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

// Only lines over the limit are cut, at a character boundary, with their length.
TEST(LineDiffTest, OverlongLinesAreShownByTheirBeginning) {
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += "好";  // 3 bytes each
    const std::string text = "<p>\n" + wide + "\nab\n";
    EXPECT_FALSE(has_overlong_line(text, 30));
    EXPECT_EQ(with_long_lines_cut(text, 30, 8), text);
    EXPECT_TRUE(has_overlong_line(text, 29));
    EXPECT_EQ(with_long_lines_cut(text, 29, 8),
              "<p>\n好好……（这一行有 10 个字符，太长了，这里只显示开头）\nab\n");
}

TEST(CodePaneTest, HoldsExactlyEachPageWhateverWasTypedInBetween) {
    CodePane pane(nullptr);
    std::string page = numbered_lines(500);
    const auto show = [&](const std::string& next) {
        page = next;
        pane.show_page(page);
        ASSERT_EQ(pane.toPlainText().toStdString(), page);
    };
    show(page);
    const std::string edited = replaced(page, "第250段", "第二百五十段</p>\n  <p>多一段");
    show(edited);
    // Typed text, a paste at the end and a line removed by hand are all gone at the next page.
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(40);
    cursor.insertText(QStringLiteral("我乱写的\n"));
    pane.moveCursor(QTextCursor::End);
    pane.insertPlainText(QStringLiteral("粘贴"));
    show(edited + "</html>");
    pane.setPlainText(QStringLiteral("全部换掉"));
    show(edited);
    show("");
    show("没有换行结尾");
    // The pane's own undo has nothing to take back into an old page.
    pane.undo();
    EXPECT_EQ(pane.toPlainText().toStdString(), page);
}

TEST(CodePaneTest, MuchNewTextIsWrittenASliceAtATimeAndEndsExact) {
    CodePane pane(nullptr);
    const std::string big = numbered_lines(30000);  // about 600 KB
    const auto finished = [&](const std::string& page) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.filling(); }, 5000));
        EXPECT_EQ(pane.toPlainText().toStdString(), page);
    };
    pane.show_page(big);
    EXPECT_TRUE(pane.filling());
    EXPECT_LT(pane.toPlainText().size(), 300 * 1000);  // the first slice is there at once
    finished(big);

    // New pages while a fill runs: a change before the written part, one after
    // it, text typed into the pane, and a page with nothing in common.
    const std::vector<std::string> pages = {replaced(big, "第5段", "第五段"), replaced(big, "第29990段", "最后"),
                                            numbered_lines(40000)};
    pane.show_page(numbered_lines(200));
    for (const std::string& page : pages) {
        pane.show_page(page);
        QCoreApplication::processEvents();
        pane.moveCursor(QTextCursor::End);
        pane.insertPlainText(QStringLiteral("我乱写的"));
    }
    pane.show_page(pages.back());
    finished(pages.back());
    pane.show_page(pages.front());
    finished(pages.front());

    // Someone types near the top while a fill runs: the fill still ends.
    pane.show_page("");
    pane.show_page(big);
    std::string page = big;
    for (int key = 0; key < 40 && pane.filling(); ++key) {
        page = replaced(big, "第3段", "第3段" + std::string(static_cast<std::size_t>(key), 'x'));
        pane.show_page(page);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(pane.filling());
    EXPECT_EQ(pane.toPlainText().toStdString(), page);
}

TEST(CodePaneTest, TextsWithOtherLineBreaksShowAsQtShowsThem) {
    // Property texts may hold what Qt also takes for a line break (a lone
    // "\r", U+2029, U+FDD0) or keeps inside a line (U+2028, a no-break space).
    const std::vector<std::string> marks = {"\r", "\r\n", "\xE2\x80\xA9", "\xEF\xB7\x90", "\xE2\x80\xA8", "\xC2\xA0"};
    for (const std::string& mark : marks) {
        SCOPED_TRACE(::testing::PrintToString(mark));
        CodePane pane(nullptr);
        QPlainTextEdit plain;
        const auto show = [&](const std::string& page) {
            pane.show_page(page);
            plain.setPlainText(QString::fromStdString(page));
            EXPECT_EQ(pane.toPlainText(), plain.toPlainText());
        };
        const std::string page = numbered_lines(20);
        show(replaced(page, "第3段", "第3" + mark + "段"));
        show(replaced(replaced(page, "第3段", "第3" + mark + "段"), "第9段", "九"));
        pane.moveCursor(QTextCursor::End);
        pane.insertPlainText(QStringLiteral("我乱写的"));
        show(replaced(replaced(page, "第3段", "第3" + mark + "段"), "第12段", "十二"));
        show(page);
        show(replaced(page, "第15段", "第15" + mark + "段"));
    }
}

// A page that takes long to show (a stand-in for a very large one).
class SlowPageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        slow_ = QObject::connect(&pages(), &PageBuilder::pageGenerated, [] { QThread::msleep(20); });
        doc().add_to_selected("p");
        pages().page();  // the last run was slow: the next ones are gathered
    }
    void TearDown() override {
        QObject::disconnect(slow_);
        UiTest::TearDown();
    }
    QMetaObject::Connection slow_;
};

TEST_F(SlowPageTest, ABurstOfEditsIsOneRunAndReadingThePageCatchesUp) {
    Brick& p = *body_child(0);
    QSignalSpy runs(&pages(), &PageBuilder::pageGenerated);
    for (const char* text : {"一", "一二", "一二三"}) {
        doc().set_prop(p, "text", text, Document::PropEdit::Typing);
        settle();  // the key's event is over: no run yet
    }
    EXPECT_EQ(runs.count(), 0);
    // One run for the burst, showing the last text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs.count() > 0; }, 2000));
    QTest::qWait(150);
    EXPECT_EQ(runs.count(), 1);
    EXPECT_NE(page_html().find("一二三"), std::string::npos);

    // Whoever reads the page gets the current tree's at once: export and save
    // never write an old one.
    doc().set_prop(p, "text", "四", Document::PropEdit::Choice);
    EXPECT_NE(pages().page().find("四"), std::string::npos);
    EXPECT_NE(win().code_pane()->toPlainText().indexOf(QStringLiteral("四")), -1);
    EXPECT_EQ(runs.count(), 2);
}

}  // namespace
}  // namespace tovani::testing
