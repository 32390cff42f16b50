// Start-up state of the main window and the mouse wheel.
#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QTextCursor>
#include <QMainWindow>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "editor/ui/wheel_redirect.h"
#include "editor/views/stage_canvas.h"
#include "ui_support.h"

#include <QWindow>

namespace tovani::testing {
namespace {

class WindowTest : public UiTest {};

// The left pane's extension panel is expected to be absent at start-up and only created when it is
// first used, so this test must run before anything opens it.
TEST_F(WindowTest, StartsWithTheTitleSizesTabAndOneSelectedPage) {
    EXPECT_EQ(win().windowHandle()->title(), QStringLiteral("Tovani — 积木搭网页"));
    EXPECT_EQ((&win())->size(), QSize(1280, 800));
    EXPECT_EQ((&win())->minimumSize(), QSize(1000, 640));
    ASSERT_NE(palette_view()->cat_group()->checkedButton(), nullptr);
    EXPECT_EQ(palette_view()->cat_group()->checkedButton()->text(), QStringLiteral("结构"));
    EXPECT_FALSE(palette_view()->extension_tab()->isVisible());
    EXPECT_EQ(win().left_pane()->ext_panel(), nullptr);  // built on first use

    // The only card at start-up is the page itself: it has a gold border and no ✕ button, and its
    // four slot frames are counted with slot_frames.
    const auto all = cards();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(card_title(all[0]), QStringLiteral("  我的页面  "));
    EXPECT_EQ(all[0]->border(), QColor(QStringLiteral("#FFD700")));
    EXPECT_FALSE(has_card_button(all[0], QStringLiteral("✕")));
    EXPECT_EQ(slot_frames(all[0]).size(), 4);

    // The code pane must show exactly the generated page; rfind with start position 0 can only
    // match at index 0, so the next line checks that the page begins with the doctype.
    EXPECT_EQ(page_html(), pages().page());
    EXPECT_EQ(pages().page().rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(pages().page().find("</html>"), std::string::npos);
}

TEST_F(WindowTest, ToolbarHoldsTheTenButtonsWithTheirGaps) {
    QList<QPushButton*> buttons;
    // Toolbar buttons are the push buttons that share the hint label's parent; sorting them by x
    // makes the order checked the on-screen order, not the order they were created in.
    for (QPushButton* b : (&win())->centralWidget()->findChildren<QPushButton*>())
        if (b->parentWidget() == win().hint()->parentWidget()) buttons << b;
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton* b : buttons) texts << b->text();
    EXPECT_EQ(texts, QStringList({"▶ 浏览器预览", "💾 保存工程", "📂 打开工程", "📤 导出网页", "✨ 示例", "🗑 清空",
                                  "↶ 撤销", "↷ 重做", "💥 测试崩溃", "🧩 扩展"}));
    // gaps[i] is the space in pixels between button i and button i+1: 6 for each pair from 预览 up
    // to 撤销→重做 (index 6), then 12 for 重做→测试崩溃 and for 测试崩溃→扩展.
    const int gaps[] = {6, 6, 6, 6, 6, 6, 6, 12, 12};
    for (int i = 0; i + 1 < buttons.size(); ++i)
        EXPECT_EQ(buttons[i + 1]->x() - (buttons[i]->x() + buttons[i]->width()), gaps[i]) << i;
    EXPECT_EQ(win().hint()->text(), QStringLiteral("支持本地/线上扩展加载"));
    // The hint label must come after the last button, further to the right.
    EXPECT_GT(win().hint()->x(), buttons.back()->x());
}

// Whatever is typed into the code pane is not kept: the next document change, here adding a
// paragraph, regenerates the page and replaces the pane's text.
TEST_F(WindowTest, TextTypedIntoTheCodePaneIsReplacedByTheNextChange) {
    win().code_pane()->select_all();
    win().code_pane()->insert_text(QStringLiteral("我乱写的"));
    doc().add_to_selected("p");
    EXPECT_EQ(page_html(), pages().page());
    EXPECT_EQ(pages().page().find("我乱写的"), std::string::npos);
}

TEST_F(WindowTest, TheCodePaneDrawsAWhiteCursorWhenFocused) {
    (&win())->activateWindow();
    win().code_pane()->setFocus();
    settle();
    ASSERT_TRUE(win().code_pane()->hasFocus());
    win().code_pane()->set_cursor_position(win().code_pane()->text().size());  // restarts the blink: the cursor is on now
    // The viewport is grabbed and its pure white pixels are counted; more than five means a cursor
    // was drawn, which assumes the pane's background and text are not pure white.
    const QImage image = win().code_pane()->viewport()->grab().toImage();
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) white += image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 5);
}

TEST_F(WindowTest, WheelStepsTruncateTowardZero) {
    const struct {
        int delta;
        int steps;
    } cases[] = {{60, 0}, {-60, 0}, {119, 0}, {-119, 0}, {120, -1}, {-120, 1}, {200, -1}, {240, -2}, {-360, 3}};
    for (const auto& c : cases) EXPECT_EQ(WheelRedirect::steps_for_delta(c.delta), c.steps) << c.delta;
}

TEST_F(WindowTest, WheelOverACardScrollsTheStage) {
    // Thirty paragraphs make the stage tall enough to scroll more than three single steps; the
    // assertion below checks this so the later comparison means something.
    for (int i = 0; i < 30; ++i) doc().add_to_slot(doc().root_id(), "body", "p");
    settle();
    QScrollBar* bar = win().stage_view()->canvas()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
    bar->setValue(0);
    // A wheel event on an entry deep inside a card, as the user's pointer would send it.
    QWidget* entry = prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字"));
    ASSERT_NE(entry, nullptr);
    // A delta of -360 is three notches and becomes +3 steps, so the stage's bar moves from 0 to
    // three single steps even though the event was sent to an entry inside a card.
    QWheelEvent back(QPointF(5, 5), entry->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(entry, &back);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());
    // A delta of 60 is less than one notch and gives 0 steps, so the bar must stay where the
    // previous event left it.
    QWheelEvent small(QPointF(5, 5), entry->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 60), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(entry, &small);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());
}

}  // namespace
}  // namespace tovani::testing
