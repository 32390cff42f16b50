// The code pane and the page at any size: the pane replaces only the lines
// that changed, keeps its cursor and view on their text, and edits as a
// text view does; the page follows a burst of edits in one run.
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "ui_support.h"
#include "editor/views/code_pane.h"
#include "editor/views/line_diff.h"
#include "editor/views/long_lines.h"
#include "editor/views/pane_text.h"

namespace tovani::testing {
namespace {

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "  <p>第" + std::to_string(i) + "段</p>\n";
    return text;
}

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

// A pane of its own, shown, with a given size.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane_.resize(400, 300);
        pane_.show();
        pane_.activateWindow();
        pane_.setFocus();
        QApplication::processEvents();
    }
    // Typed as the keyboard sends text, a character per key.
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&pane_, &press);
        }
    }
    void keys(std::initializer_list<QKeyCombination> combinations) {
        for (QKeyCombination key : combinations) QTest::keyClick(&pane_, key.key(), key.keyboardModifiers());
    }
    std::string selected() const {
        QApplication::clipboard()->clear();
        pane_.copy();
        return QApplication::clipboard()->text().toStdString();
    }
    CodePane pane_{nullptr};
};

TEST_F(PaneTest, HoldsExactlyEachPageWhateverWasTypedInBetween) {
    std::string page = numbered_lines(500);
    const auto show = [&](const std::string& next) {
        page = next;
        pane_.show_page(page);
        ASSERT_EQ(pane_.text(), page);
    };
    show(page);
    show(replaced(page, "第250段", "第二百五十段</p>\n  <p>多一段"));
    // Typed text, a paste, a line break and deletions are all gone at the next page.
    pane_.set_cursor_position(40);
    type(QStringLiteral("我乱写的"));
    keys({Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete});
    QApplication::clipboard()->setText(QStringLiteral("粘贴\r\n两行"));
    keys({Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_V});
    EXPECT_NE(pane_.text().find("  <p>我乱写2段</p>"), std::string::npos);
    EXPECT_EQ(pane_.text().substr(pane_.text().size() - 13), "粘贴\n两行");
    show(page + "</html>");
    keys({Qt::CTRL | Qt::Key_A});
    type(QStringLiteral("全部换掉"));
    EXPECT_EQ(pane_.text(), "全部换掉");
    show(page);
    show("");
    show("没有换行结尾");
    // The pane's own undo has nothing to take back into an old page.
    keys({Qt::CTRL | Qt::Key_Z});
    EXPECT_EQ(pane_.text(), page);
}

TEST_F(PaneTest, CursorSelectionAndViewStayOnTheirTextWhenAPageChangesElsewhere) {
    const std::string page = numbered_lines(1000);
    pane_.show_page(page);
    const std::size_t at = page.find("第600段");
    pane_.set_cursor_position(at);
    pane_.set_cursor_position(at + std::string("第600段").size(), true);
    const int top = pane_.verticalScrollBar()->value();
    EXPECT_GT(top, 500);
    // Lines come in above and the line itself changes after the selection.
    pane_.show_page(replaced(replaced(page, "  <p>第3段", "  <p>新</p>\n  <p>又新</p>\n  <p>第3段"), "第600段</p>",
                             "第600段</b>"));
    EXPECT_EQ(selected(), "第600段");
    EXPECT_EQ(pane_.verticalScrollBar()->value(), top + 2);
    // A change inside the selection keeps it around the new text.
    pane_.show_page(page);
    pane_.set_cursor_position(at);
    pane_.set_cursor_position(at + std::string("第600段").size(), true);
    pane_.show_page(replaced(page, "第600段", "第六百段"));
    EXPECT_EQ(selected(), "第六百段");
    // Every line changes (more than are matched line by line): the view stays on its line.
    std::string renumbered = page;
    for (std::size_t at = renumbered.find("段"); at != std::string::npos; at = renumbered.find("段", at + 1))
        renumbered.replace(at, 3, "节");
    const int before = pane_.verticalScrollBar()->value();
    pane_.show_page(renumbered);
    EXPECT_EQ(pane_.text(), renumbered);
    EXPECT_EQ(pane_.verticalScrollBar()->value(), before);
}

TEST_F(PaneTest, KeysMoveSelectCopyAndEditAsInATextView) {
    pane_.show_page("<p>一二三</p>\n<b>x</b>\n\n<i>尾</i>");
    // Right steps over whole characters, Shift selects, Down keeps the column.
    keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::SHIFT | Qt::Key_Right});
    EXPECT_EQ(selected(), "二");
    keys({Qt::Key_End, Qt::SHIFT | Qt::Key_Down});
    EXPECT_EQ(selected(), "\n<b>x</b>");
    keys({Qt::Key_Down, Qt::Key_Down, Qt::SHIFT | Qt::Key_Home});
    EXPECT_EQ(selected(), "<i>尾</i>");
    keys({Qt::CTRL | Qt::Key_Home, Qt::SHIFT | Qt::CTRL | Qt::Key_End});
    EXPECT_EQ(selected(), pane_.text());
    keys({Qt::CTRL | Qt::Key_X});
    EXPECT_EQ(pane_.text(), "");
    keys({Qt::CTRL | Qt::Key_Z});
    EXPECT_EQ(pane_.text(), "<p>一二三</p>\n<b>x</b>\n\n<i>尾</i>");
    keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Z});
    EXPECT_EQ(pane_.text(), "");
}

TEST_F(PaneTest, AClickPlacesTheCursorAndADoubleClickSelectsAWord) {
    pane_.show_page("<p>first line</p>\n<p>second words</p>\n");
    // The second line's "words": its left edge and a character's width from the pane's metrics.
    const std::size_t at = pane_.text().find("words");
    pane_.set_cursor_position(at);
    const QPoint point = pane_.cursor_rect().center() + QPoint(2, 0);
    pane_.set_cursor_position(0);
    QTest::mouseClick(pane_.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(pane_.cursor_position(), at);
    QTest::mouseDClick(pane_.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(selected(), "words");
}

TEST_F(PaneTest, AMillionLinesScrollAndShowTheirEnd) {
    std::string page;
    for (int i = 0; i < 1'000'000; ++i) page += "<p>" + std::to_string(i) + "</p>\n";
    pane_.show_page(page);
    ASSERT_TRUE(wait_until([&] { return !pane_.preparing(); }));  // a page this large is prepared on a thread
    keys({Qt::CTRL | Qt::Key_End});
    EXPECT_EQ(pane_.cursor_position(), page.size());
    EXPECT_GE(pane_.verticalScrollBar()->value(), 999'900);
    EXPECT_TRUE(pane_.viewport()->rect().contains(pane_.cursor_rect().center()));
    keys({Qt::Key_Up, Qt::SHIFT | Qt::Key_End});
    EXPECT_EQ(selected(), "<p>999999</p>");
}

// Only lines over the limit are cut, at a character boundary, with their length.
TEST(LongLinesTest, OverlongLinesAreShownByTheirBeginning) {
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += "好";  // 3 bytes each
    const std::string text = "<p>\n" + wide + "\nab\n";
    EXPECT_FALSE(has_overlong_line(text, 30));
    EXPECT_EQ(with_long_lines_cut(text, 30, 8), text);
    EXPECT_TRUE(has_overlong_line(text, 29));
    EXPECT_EQ(with_long_lines_cut(text, 29, 8),
              "<p>\n好好……（这一行有 10 个字符，太长了，这里只显示开头）\nab\n");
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
    const BrickId p = body_child(0);
    QSignalSpy runs(&pages(), &PageBuilder::pageGenerated);
    QElapsedTimer burst;
    burst.start();
    for (const char* text : {"一", "一二", "一二三"}) {
        doc().set_prop(p, "text", text, Document::PropEdit::Typing);
        settle();  // the key's event is over: no run yet
    }
    // The builder waits this long after a change once its page was slow:
    // no run in a burst that is shorter (a few milliseconds when the
    // machine is quiet; a busy one may take longer between the keys).
    constexpr qint64 GATHER_MS = 100;
    const int during = runs.count();
    EXPECT_LE(during, burst.elapsed() / GATHER_MS) << burst.elapsed() << " ms";
    // One run for the rest of the burst, showing the last text; then none.
    const int expected = during + (pages().up_to_date() ? 0 : 1);
    EXPECT_TRUE(wait_until([&] { return runs.count() >= expected && pages().up_to_date() && !pages().generating(); }));
    settle();
    EXPECT_EQ(runs.count(), expected);
    EXPECT_NE(page_html().find("一二三"), std::string::npos);

    // Whoever reads the page gets the current tree's at once: export and save
    // never write an old one.
    doc().set_prop(p, "text", "四", Document::PropEdit::Choice);
    EXPECT_NE(pages().page().find("四"), std::string::npos);
    EXPECT_NE(win().code_pane()->text().find("四"), std::string::npos);
    EXPECT_EQ(runs.count(), expected + 1);
}

}  // namespace
}  // namespace tovani::testing
