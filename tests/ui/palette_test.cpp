// The palette tabs and taking blocks from them with the mouse.
#include <QLabel>
#include <QTest>

#include "ui_support.h"

namespace tovani::testing {
namespace {

// The fixture adds nothing of its own; gtest builds a fresh one for each test, so every test
// starts from the window and document UiTest sets up.
class PaletteTest : public UiTest {};

TEST_F(PaletteTest, EachTabListsItsBlocksInCatalogueOrder) {
    // One row per tab: its name, how many labels it must show, and the texts of its first and last
    // labels in catalogue order.
    const struct {
        const char* tab;
        int count;
        const char* first;
        const char* last;
    } tabs[] = {{"结构", 21, "方框", "选项"}, {"样式", 12, "文字颜色", "应用动画"}, {"动作", 12, "弹窗", "调用函数"},
                {"动画", 1, "定义动画", "定义动画"}, {"函数", 1, "定义函数", "定义函数"}};
    // The ASSERT on the count ends the whole test at the first tab that differs, and the tab name
    // streamed with it says which row failed.
    for (const auto& tab : tabs) {
        palette_view()->choose_category(QString::fromUtf8(tab.tab));
        const auto labels = palette_labels();
        ASSERT_EQ(labels.size(), tab.count) << tab.tab;
        // Each label's text carries two leading spaces before the block name, so "方框" is shown as
        // "  方框".
        EXPECT_EQ(labels.front()->text(), QStringLiteral("  ") + QString::fromUtf8(tab.first));
        EXPECT_EQ(labels.back()->text(), QStringLiteral("  ") + QString::fromUtf8(tab.last));
        // No tab offers the page block, since the page is the root and is never added from the
        // palette.
        for (PaletteLabel* label : labels) EXPECT_NE(label->btype(), "page");
    }
}

// A press and release with no move in between adds the block straight into the page body, selects
// it and draws its card, with no ghost window left behind.
TEST_F(PaletteTest, AClickAddsTheBlockWithoutAGhost) {
    QTest::mouseClick(palette_label(QStringLiteral("按钮")), Qt::LeftButton);
    ASSERT_EQ(doc().root().slot("body")->size(), 1u);
    EXPECT_EQ(doc_at(body_child(0)).btype, "button");
    EXPECT_EQ(doc().selected_id(), body_child(0));
    EXPECT_EQ(palette_view()->drag_win(), nullptr);
    EXPECT_FALSE(palette_view()->drag_type().has_value());
    EXPECT_NE(card_titled(QStringLiteral("按钮")), nullptr);
}

TEST_F(PaletteTest, DraggingShowsAGhostAndReleasingAnywhereAdds) {
    PaletteLabel* label = palette_label(QStringLiteral("段落"));
    // Pressing alone starts nothing visible; the ghost only appears once the pointer moves.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(palette_view()->drag_win(), nullptr);
    QTest::mouseMove(label, QPoint(40, 30));
    ASSERT_NE(palette_view()->drag_win(), nullptr);
    const auto* ghost_label = palette_view()->drag_win()->findChild<QLabel*>();
    EXPECT_EQ(ghost_label->text(), QStringLiteral("段落"));
    // The ghost is filled with the colour of the block's category; 段落 belongs to 结构.
    EXPECT_EQ(ghost_label->palette().color(QPalette::Window), QColor(QString::fromStdString(catalogue().category_colour("结构"))));
    // The ghost sits 10 pixels right of and below the pointer, in global coordinates: at local
    // (40, 30) it is at mapToGlobal(40, 30) + (10, 10).
    EXPECT_EQ(palette_view()->drag_win()->pos(), label->mapToGlobal(QPoint(40, 30)) + QPoint(10, 10));
    EXPECT_TRUE(palette_view()->drag_win()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NEAR(palette_view()->drag_win()->windowOpacity(), 0.85, 0.01);
    // A second move checks that the ghost keeps following the pointer rather than staying where it
    // first appeared.
    QTest::mouseMove(label, QPoint(60, 50));
    EXPECT_EQ(palette_view()->drag_win()->pos(), label->mapToGlobal(QPoint(60, 50)) + QPoint(10, 10));

    // Released over the palette itself: still added.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(60, 50));
    // Releasing removes the ghost and clears the dragged type, whether or not the drop lands over
    // the stage.
    EXPECT_EQ(palette_view()->drag_win(), nullptr);
    EXPECT_FALSE(palette_view()->drag_type().has_value());
    ASSERT_EQ(doc().root().slot("body")->size(), 1u);
    EXPECT_EQ(doc_at(body_child(0)).btype, "p");
}

// A style block needs an element to go into; an empty page body has none, so the click only
// produces the notice.
TEST_F(PaletteTest, AStyleBlockThatFitsNowhereShowsTheNoticeAndAddsNothing) {
    palette_view()->choose_category(QStringLiteral("样式"));
    QTest::mouseClick(palette_label(QStringLiteral("文字颜色")), Qt::LeftButton);
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("放不进去"));
    EXPECT_TRUE(doc().root().slot("body")->empty());
    EXPECT_EQ(palette_view()->drag_win(), nullptr);
}

TEST_F(PaletteTest, ABlockThatCannotBeCreatedIsReportedAndChangesNothing) {
    // A property kind outside the twelve: creation fails inside the release handler.
    catalogue().add_type("x-odd", BlockDef{"结构", "怪积木", {{"k", "怪", "weird"}}, {}}, {}, nullptr);
    // The palette is drawn again so that the new type gets a label.
    palette_view()->render_palette();
    // The page is kept so that the failed click can be shown to leave it unchanged.
    const std::string page = pages().page();
    QTest::mouseClick(palette_label(QStringLiteral("怪积木")), Qt::LeftButton);
    // The toolbar's hint says why, in red.
    EXPECT_TRUE(win().hint()->text().contains(QStringLiteral("weird"))) << win().hint()->text().toStdString();
    EXPECT_TRUE(doc().root().slot("body")->empty());
    EXPECT_EQ(doc().selected_id(), doc().root_id());
    EXPECT_EQ(pages().page(), page);
    EXPECT_FALSE(palette_view()->drag_type().has_value());
    // The editor goes on working, and the next page clears the message.
    QTest::mouseClick(palette_label(QStringLiteral("段落")), Qt::LeftButton);
    EXPECT_EQ(doc().root().slot("body")->size(), 1u);
    // The page is regenerated asynchronously, so the test polls until it catches up; only then
    // does the hint return to its usual text.
    EXPECT_TRUE(QTest::qWaitFor([] { return pages().up_to_date(); }));  // the page follows the edit
    EXPECT_EQ(win().hint()->text(), QStringLiteral("支持本地/线上扩展加载"));
}

TEST_F(PaletteTest, ExtensionTabListsRegisteredTypesInGrey) {
    // One extension is filed under a built-in category and one under 扩展; the extension tab lists
    // both in the order they were added.
    catalogue().add_type("x-star", BlockDef{"结构", "星星", {}, {}}, {}, std::make_shared<PlainRecord>());
    catalogue().add_type("x-moon", BlockDef{"扩展", "月亮", {}, {}}, {}, std::make_shared<PlainRecord>());
    palette_view()->choose_category(QStringLiteral("扩展"));
    const auto labels = palette_labels();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("  星星"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("  月亮"));
    EXPECT_EQ(labels[0]->palette().color(QPalette::Window), QColor(QStringLiteral("#95A5A6")));
    // A built-in category lists it too, in its own colour.
    palette_view()->choose_category(QStringLiteral("结构"));
    // In its built-in category the extension comes after all the catalogue blocks.
    EXPECT_EQ(palette_labels().back()->text(), QStringLiteral("  星星"));
}

}  // namespace
}  // namespace tovani::testing
