// "复制为图片" and "存为图片…" in the card menu: the card with everything in
// it on a transparent border, as large as on the stage; a part too large for
// a picture is refused before anything is built.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>

#include "editor/views/card_picture.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class PictureTest : public UiTest {};

TEST_F(PictureTest, APictureIsTheCardWithEverythingInItOnATransparentBorder) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("方框.png"));
    // add_to_slot selects the brick it adds, so the next line reads the new box's id.
    doc().add_to_slot(doc().root_id(), "body", "div");
    const BrickId box = doc().selected_id();
    doc().add_to_slot(box, "body", "h1");
    doc().add_to_slot(box, "body", "p");
    // Settling first lets the stage draw the children before the box's card is found and measured.
    settle();
    CardFrame* card = win().stage_view()->reveal(box);
    ASSERT_NE(card, nullptr);

    // The queued path is what the file chooser returns, so no dialog waits for input.
    dialogs().save_paths = {file};
    EXPECT_TRUE(menu_of(card).contains(QStringLiteral("存为图片…")));
    choose_in_menu(QStringLiteral("存为图片…"));
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    // The border is added on every side: a 200×80 card gives a picture of (200 + 2·PICTURE_BORDER)
    // by (80 + 2·PICTURE_BORDER).
    EXPECT_EQ(saved.size(), card->size() + QSize(2 * PICTURE_BORDER, 2 * PICTURE_BORDER));
    EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 0) << "the border is transparent";
    EXPECT_EQ(qAlpha(saved.pixel(PICTURE_BORDER + card->width() / 2, PICTURE_BORDER + card->height() / 2)), 255);
    EXPECT_TRUE(win().hint()->text().contains(file));

    // The card is looked up again because the stage may have redrawn it since the first menu.
    menu_of(win().stage_view()->card_of(box));
    choose_in_menu(QStringLiteral("复制为图片"));
    // Both images are converted to the same format so that only their pixels are compared.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
              saved.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(dialogs().boxes.empty());
}

TEST_F(PictureTest, APartTooLargeForAPictureIsRefusedWithABox) {
    auto builder = doc().builder();
    const BrickId page = builder.create(catalogue(), "page");
    // 30000 paragraphs make the page card too large to become a picture.
    for (int i = 0; i < 30000; ++i) builder.append_child(page, "body", builder.create(catalogue(), "p"));
    doc().replace_root(doc().detached(page), QStringLiteral("打开工程"));
    // A tree this large is measured in the background, so the menu is only opened once measuring
    // ends.
    ASSERT_TRUE(wait_until([] { return !win().stage_view()->measuring(); }));
    settle();

    dialogs().save_paths = {QStringLiteral("/nowhere/page.png")};
    menu_of(win().stage_view()->card_of(page));
    choose_in_menu(QStringLiteral("存为图片…"));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("做成图片"));
    EXPECT_TRUE(dialogs().boxes[0].text.contains(QStringLiteral("1 亿像素")));
    // The queued path is still there, which shows the size was refused before any file was chosen.
    EXPECT_EQ(dialogs().save_paths.size(), 1u) << "no chooser for a picture that cannot be made";
}

}  // namespace
}  // namespace tovani::testing
