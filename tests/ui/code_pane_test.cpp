// The code pane and the page at any size: the pane replaces only the lines
// that changed, keeps its cursor and view on their text, and edits as a
// text view does; the page follows a burst of edits in one run.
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
#include "tests/text/sample_texts.h"

namespace tovani::testing {
namespace {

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
    // A page this large is prepared on a thread and shown when it is ready.
    ASSERT_TRUE(wait_until([&] { return pane_.text().size() == page.size(); }));
    keys({Qt::CTRL | Qt::Key_End});
    EXPECT_EQ(pane_.cursor_position(), page.size());
    EXPECT_GE(pane_.verticalScrollBar()->value(), 999'900);
    EXPECT_TRUE(pane_.viewport()->rect().contains(pane_.cursor_rect().center()));
    keys({Qt::Key_Up, Qt::SHIFT | Qt::Key_End});
    EXPECT_EQ(selected(), "<p>999999</p>");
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
