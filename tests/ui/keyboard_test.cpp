// The keys follow the user: clicking into a card's entry selects its card, a
// block placed with the pointer takes the keys to its new card, F6 walks the
// window's regions and F1 shows the keys.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

#include "editor/views/stage_canvas.h"
#include "editor/window/key_sheet.h"
#include "editor/window/right_pane.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

// Adds nothing to UiTest; it only gives these keyboard tests their own name.
class KeyboardTest : public UiTest {};

// A user clicked into the heading's entry, then on 段落 in the palette, then
// pressed Delete: the new paragraph goes, the heading keeps its text.
TEST_F(KeyboardTest, TheSelectionAndTheKeysGoTogether) {
    // Key clicks and focus checks below need the window active, so the test stops here if it
    // cannot be activated.
    ASSERT_TRUE(activate_window());
    QTest::mouseClick(palette_label(QStringLiteral("大标题")), Qt::LeftButton);
    const BrickId heading = doc().selected_id();
    settle();
    // Moving the selection to the page first means the next check proves that the click into the
    // entry selected the heading again.
    doc().select(doc().root_id());
    auto* entry = qobject_cast<QLineEdit*>(prop_editor(win().stage_view()->card_of(heading), QStringLiteral("文字")));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    // Focus arrives through the event loop, so the test waits for it instead of checking right
    // after the click.
    ASSERT_TRUE(wait_until([&] { return entry->hasFocus(); }));
    EXPECT_EQ(doc().selected_id(), heading) << "clicking into an entry selects its card";

    QTest::mouseClick(palette_label(QStringLiteral("段落")), Qt::LeftButton);
    const BrickId paragraph = doc().selected_id();
    ASSERT_NE(paragraph, heading);
    // Delete goes to whichever widget holds focus; if focus stayed in the heading's entry, Delete
    // would edit its text instead of removing the new paragraph.
    ASSERT_TRUE(wait_until([] { return win().stage_view()->canvas()->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(doc().in_page(paragraph), nullptr);
    ASSERT_NE(doc().in_page(heading), nullptr);
    // The heading still has "大标题", the text the palette gave it, so Delete touched neither the
    // heading nor its entry.
    EXPECT_EQ(*doc_at(heading).prop("text"), "大标题");
}

TEST_F(KeyboardTest, F6WalksTheRegionsAndF1ShowsTheKeys) {
    ASSERT_TRUE(activate_window());
    win().stage_view()->canvas()->setFocus();
    ASSERT_TRUE(wait_until([] { return win().stage_view()->canvas()->hasFocus(); }));
    // F6 may put focus on a child of a region, so focus counts as inside when it is on the region
    // itself or on any widget below it.
    const auto inside = [](QWidget* region) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == region || region->isAncestorOf(focus));
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(wait_until([&] { return inside(win().right_pane()); })) << "stage, then the right pane";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QWidget* toolbar = nullptr;
    // The toolbar is found by its accessible name; if several widgets share the name, the last one
    // found is kept.
    for (QWidget* w : win().findChildren<QWidget*>())
        if (w->accessibleName() == QStringLiteral("工具栏")) toolbar = w;
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(wait_until([&] { return inside(toolbar); })) << "then the toolbar";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(wait_until([&] { return inside(win().left_pane()); })) << "then the palette";
    // Two steps back from the palette pass the toolbar and land in the right pane, the reverse of
    // the forward walk.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(wait_until([&] { return inside(win().right_pane()); })) << "Shift+F6 goes back";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    auto* sheet = win().findChild<KeySheet*>();
    // The sheet may not exist yet right after F1, so it is looked up again on each try until one
    // is found and visible.
    ASSERT_TRUE(wait_until([&] { return (sheet = win().findChild<KeySheet*>()) && sheet->isVisible(); }));
    const QString text = sheet->findChild<QTextBrowser*>()->toPlainText();
    for (const QString& row : {QStringLiteral("保存工程"), QStringLiteral("Ctrl+S"), QStringLiteral("删除"),
                               QStringLiteral("F6"), QStringLiteral("Esc")})
        EXPECT_TRUE(text.contains(row)) << row.toStdString();
    sheet->close();
}

}  // namespace
}  // namespace tovani::testing
