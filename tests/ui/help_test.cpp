// "这是什么？" from the card menu, the palette and Shift+F1: the block's words, the
// HTML it makes, and "试一试", which adds it.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "editor/views/block_help_window.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class HelpTest : public UiTest {
protected:
    // A right click on `widget`, then "这是什么？" in the menu that opens.
    static BlockHelpWindow* ask_what(QWidget* widget) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 8), widget->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(widget, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("这是什么？")) action->trigger();
        menu->close();
        settle();
        return open_help();
    }
    // The one help window on the screen, or null.
    static BlockHelpWindow* open_help() {
        QList<BlockHelpWindow*> open = win().findChildren<BlockHelpWindow*>();
        open.removeIf([](const BlockHelpWindow* help) { return !help->isVisible(); });
        return open.size() == 1 ? open[0] : nullptr;
    }
};

TEST_F(HelpTest, CardMenuShowsTheBricksOwnHtmlAndTryAddsOneMore) {
    doc().add_to_slot(doc().root_id(), "body", "h1");
    const BrickId title = doc().selected_id();
    doc().set_prop(title, "text", "我的<猫>", Document::PropEdit::Choice);

    BlockHelpWindow* help = ask_what(card_head(card_titled(QStringLiteral("大标题"))));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->btype(), "h1");
    EXPECT_TRUE(help->words()->text().startsWith(QStringLiteral("最大、最醒目的标题")));
    EXPECT_EQ(help->code()->toPlainText(), QStringLiteral("<h1>我的&lt;猫&gt;</h1>"));

    QTest::mouseClick(help->try_button(), Qt::LeftButton);
    ASSERT_EQ(doc_slot(doc().root_id(), "body").size(), 2u);
    const Brick& added = doc().selected();
    EXPECT_EQ(added.btype, "h1");
    EXPECT_EQ(*added.prop("text"), "大标题");  // a new block, as the palette gives it

    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(wait_until([] { return open_help() == nullptr; }));

    // Shift+F1 asks about the selected card, also from an entry of a card.
    ASSERT_TRUE(activate_window());
    QWidget* entry = prop_editor(card_titled(QStringLiteral("大标题")), QStringLiteral("文字"));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_NE(open_help(), nullptr);
    EXPECT_EQ(open_help()->btype(), "h1");
    open_help()->close();
}

TEST_F(HelpTest, PaletteShowsDefaultsAndExtensionBlocksTheirLabelAndCategory) {
    palette_view()->choose_category(QStringLiteral("动作"));
    BlockHelpWindow* help = ask_what(palette_label(QStringLiteral("弹窗")));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->code()->toPlainText().contains(QStringLiteral("alert(\"你好呀！\");")));
    QTest::mouseClick(help->try_button(), Qt::LeftButton);  // smart placement: the page's "打开页面时"
    ASSERT_EQ(doc_slot(doc().root_id(), "onload").size(), 1u);
    EXPECT_EQ(doc().selected().btype, "alert");

    catalogue().add_type("x-star", BlockDef{"小游戏", "星星", {}, {}}, {}, std::make_shared<PlainRecord>());
    palette_view()->search_field()->setText(QStringLiteral("星星"));
    help = ask_what(palette_label(QStringLiteral("星星")));  // the one open before closes
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->words()->text().contains(QStringLiteral("「星星」")));
    EXPECT_TRUE(help->words()->text().contains(QStringLiteral("「小游戏」")));
    EXPECT_EQ(help->code(), nullptr);
    help->close();

    // Shift+F1 in the search field asks about the chosen result.
    QTest::keyClick(palette_view()->search_field(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_NE(open_help(), nullptr);
    EXPECT_EQ(open_help()->btype(), "x-star");
    open_help()->close();
    palette_view()->end_search();
    catalogue().remove_type("x-star");
}

}  // namespace
}  // namespace tovani::testing
