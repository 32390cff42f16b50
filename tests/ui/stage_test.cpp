// The stage: cards, selection, moving, removing and the add menus.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include "ui_support.h"

#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>

#include "editor/core/brick_moves.h"
#include "editor/ui/off_thread.h"
#include "editor/views/stage_canvas.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

class StageTest : public UiTest {
protected:
    // The page's card as drawn now; a rebuild replaces it.
    CardFrame* page_card() { return card_titled(QStringLiteral("我的页面")); }

    QMenu* open_add_menu(SlotFrame* slot) {
        EXPECT_FALSE(slot->add_button_rect().isEmpty());
        QTest::mouseClick(slot, Qt::LeftButton, {}, slot->add_button_rect().center());
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    QStringList entries(QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text();
        return texts;
    }

    void choose(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                menu->close();
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

TEST_F(StageTest, SelectingTurnsTheBorderGoldAndTheOldOneBack) {
    doc().add_to_slot(doc().root_id(), "body", "h1");
    doc().select(doc().root_id());
    click_card_title(card_titled(QStringLiteral("大标题")));
    EXPECT_EQ(doc().tree().selected_id(), body_child(0));
    EXPECT_EQ(card_titled(QStringLiteral("大标题"))->border(), QColor(QStringLiteral("#FFD700")));
    EXPECT_EQ(page_card()->border(), QColor(QString::fromStdString(catalogue().category_colour("结构"))));
    // Title labels keep their category colour either way.
    EXPECT_EQ(card_head(card_titled(QStringLiteral("大标题")))->title_colour(),
              QColor(QString::fromStdString(catalogue().category_colour("结构"))));
}

TEST_F(StageTest, ClickingACardRepaintsWithoutRebuildingAndAPropertyRowSelectsNothing) {
    QPointer<CardFrame> before = page_card();
    click_card_title(before);
    settle();
    EXPECT_FALSE(before.isNull());

    doc().add_to_slot(doc().root_id(), "body", "p");
    doc().select(doc().root_id());
    QWidget* entry = prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字"));
    QTest::mouseClick(entry->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(doc().tree().selected_id(), doc().tree().root_id());
}

TEST_F(StageTest, MovingReordersTheCardsAndRebuildsNone) {
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "h1");
    doc().add_to_slot(page, "body", "p");
    settle();

    QPointer<CardFrame> drawn = page_card();
    click_card_button(card_titled(QStringLiteral("大标题")), QStringLiteral("↑"));
    settle();
    EXPECT_FALSE(drawn.isNull()) << "first ↑ must not rebuild";
    click_card_button(card_titled(QStringLiteral("段落")), QStringLiteral("↓"));
    settle();
    EXPECT_FALSE(drawn.isNull()) << "last ↓ must not rebuild";

    QPointer<CardFrame> paragraph = card_titled(QStringLiteral("段落"));
    click_card_button(paragraph, QStringLiteral("↑"));
    settle();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_FALSE(paragraph.isNull()) << "the moved card itself is kept";
    EXPECT_EQ(doc_at(body_child(0)).btype, "p");
    EXPECT_EQ(doc_at(body_child(1)).btype, "h1");
    // Drawn in the new order.
    EXPECT_LT(paragraph->mapTo(&win(), QPoint()).y(), card_titled(QStringLiteral("大标题"))->mapTo(&win(), QPoint()).y());
}

TEST_F(StageTest, RemovingSelectsTheParentWhenTheSelectionGoes) {
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "div");
    const BrickId div = body_child(0);
    doc().add_to_slot(div, "body", "p");
    doc().add_to_slot(page, "body", "h1");  // selected now
    // Removing elsewhere keeps the selection.
    doc().remove(doc_slot(div, "body").at(0));
    EXPECT_EQ(doc().tree().selected_id(), body_child(1));

    doc().add_to_slot(div, "body", "p");  // the p inside the div is selected
    click_card_button(card_titled(QStringLiteral("方框")), QStringLiteral("✕"));
    EXPECT_EQ(doc().tree().selected_id(), page);
    EXPECT_EQ(card_titled(QStringLiteral("方框")), nullptr);
    EXPECT_EQ(page_card()->border(), QColor(QStringLiteral("#FFD700")));
}

// The second click of a double-click on "✕" lands on the card redrawn under
// the pointer; it must not remove that one too. "↑" and "↓" repeat.
TEST_F(StageTest, DoubleClickingRemoveTakesOutOneBrick) {
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "h1");
    doc().add_to_slot(page, "body", "h1");
    doc().add_to_slot(page, "body", "h2");
    const auto second_click = [](CardFrame* card, const QString& text) {
        CardHead* head = card_head(card);
        for (int i = 0; i < head->button_count(); ++i) {
            if (head->button_text(i) != text) continue;
            const QPointF at = head->button_rect(i).center();
            const QPointF global = head->mapToGlobal(at);
            QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(head, &dbl);
            QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(head, &up);
        }
    };

    click_card_button(card_titled(QStringLiteral("大标题")), QStringLiteral("✕"));
    second_click(card_titled(QStringLiteral("大标题")), QStringLiteral("✕"));
    ASSERT_EQ(doc_slot(page, "body").size(), 2u);
    EXPECT_EQ(doc_at(body_child(0)).btype, "h1");

    click_card_button(card_titled(QStringLiteral("中标题")), QStringLiteral("↑"));
    second_click(card_titled(QStringLiteral("中标题")), QStringLiteral("↓"));
    EXPECT_EQ(doc_at(body_child(1)).btype, "h2");  // up, then down again
}

TEST_F(StageTest, AButtonsClickSlotMenuListsTheActionsAndAddsIntoThatSlot) {
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "button");
    doc().select(page);
    CardFrame* button_card = card_titled(QStringLiteral("按钮"));
    SlotFrame* onclick = nullptr;
    const BlockDef& def = catalogue().blocks().at("button");
    for (std::size_t i = 0; i < def.slots.size(); ++i)
        if (def.slots[i].name == "onclick") onclick = slot_frames(button_card).at(static_cast<int>(i));
    ASSERT_NE(onclick, nullptr);

    QMenu* menu = open_add_menu(onclick);
    ASSERT_NE(menu, nullptr);
    const QStringList texts = entries(menu);
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.front(), QStringLiteral("弹窗"));
    EXPECT_EQ(texts.back(), QStringLiteral("调用函数"));
    // At the button, under it; each entry marked in its category's colour.
    EXPECT_EQ(menu->pos(), onclick->mapToGlobal(onclick->add_button_rect().bottomLeft()) + QPoint(0, 1));
    const QColor action_colour(QString::fromStdString(catalogue().category_colour("动作")));
    for (QAction* a : menu->actions())
        EXPECT_EQ(a->icon().pixmap(16, 16).toImage().pixelColor(8, 8), action_colour) << a->text().toStdString();

    choose(menu, QStringLiteral("弹窗"));
    const BrickIds actions = doc_slot(body_child(0), "onclick");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(doc_at(actions[0]).btype, "alert");
    EXPECT_EQ(doc().tree().selected_id(), actions[0]);
    EXPECT_EQ(card_titled(QStringLiteral("弹窗"))->border(), QColor(QStringLiteral("#FFD700")));
}

TEST_F(StageTest, ThePageBodyMenuPutsACellStraightIntoTheBody) {
    QMenu* menu = open_add_menu(slot_frames(page_card()).at(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entries(menu).contains(QStringLiteral("单元格")));
    EXPECT_FALSE(entries(menu).contains(QStringLiteral("我的页面")));
    choose(menu, QStringLiteral("单元格"));
    ASSERT_EQ(doc().root().slot("body")->size(), 1u);
    EXPECT_EQ(doc_at(body_child(0)).btype, "td");
}

TEST_F(StageTest, ABrickOfARemovedTypeShowsAsGreyCardAndCanBeRemoved) {
    catalogue().add_type("x-box", BlockDef{"结构", "星框", {}, {{"inner", "里面", {"结构"}}}}, {}, nullptr);
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "x-box");
    doc().add_to_slot(body_child(0), "inner", "p");
    catalogue().remove_type("x-box");
    win().stage_view()->refresh();  // redraws without the type in the catalogue

    CardFrame* unknown = card_titled(QStringLiteral("未知积木 x-box"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_NE(card_titled(QStringLiteral("段落")), nullptr);  // its children still show
    click_card_button(unknown, QStringLiteral("✕"));
    EXPECT_TRUE(doc_slot(page, "body").empty());
}

}  // namespace
}  // namespace tovani::testing

namespace tovani::testing {
namespace {

bool shows_on_stage(CardFrame* card) {
    StageCanvas* canvas = win().stage_view()->canvas();
    const QRect in_view(card->mapTo(canvas->viewport(), QPoint(0, 0)), card->size());
    return canvas->viewport()->rect().contains(in_view);
}

// The stage follows the user: an added brick scrolls into view, wherever it
// lands; a new tree starts at the top.
TEST_F(StageTest, AnAddedBrickScrollsIntoViewAndANewTreeStartsAtTheTop) {
    QScrollBar* bar = win().stage_view()->canvas()->verticalScrollBar();
    for (int i = 0; i < 40; ++i) doc().add_to_slot(doc().root_id(), "body", "p");
    doc().select(doc().root_id());
    bar->setValue(0);
    settle();

    doc().add_to_selected("h1");  // lands at the end of the long body
    settle();
    ASSERT_GT(bar->value(), 0);
    EXPECT_TRUE(shows_on_stage(card_titled(QStringLiteral("大标题"))));

    // Back at the top, a style lands in the last paragraph, far below.
    doc().select(body_child(39));
    bar->setValue(0);
    doc().add_to_selected("font-size");
    settle();
    EXPECT_TRUE(shows_on_stage(card_titled(QStringLiteral("文字大小"))));

    win().load_demo();
    settle();
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace tovani::testing

namespace tovani::testing {
namespace {

// Every card whose top shows lies where its place on the page says, as
// high as the page says when it shows whole; the stage is as wide as the tree.
void expect_cards_in_place(StageView* stage) {
    StageCanvas* canvas = stage->canvas();
    const QRect view = canvas->viewport()->rect();
    EXPECT_EQ(stage->stage()->width(), stage->card_place(doc().root_id()).width);
    int checked = 0;
    for (CardFrame* card : cards()) {
        const StageView::CardPlace place = stage->card_place(card->brick());
        const qint64 top = place.top - canvas->offset();
        if (top < 0 || top >= view.height()) continue;
        ++checked;
        EXPECT_EQ(card->mapTo(canvas->viewport(), QPoint(0, 0)).y(), top) << doc_at(card->brick()).btype.str();
        if (top + place.height <= view.height())
            EXPECT_EQ(card->height(), place.height) << doc_at(card->brick()).btype.str();
    }
    EXPECT_GT(checked, 0);
}

// The first brick in drawing order whose card's top lies at `top` or below.
BrickId first_brick_from(StageView* stage, qint64 top) {
    for (BrickId brick : stage->stage_order())
        if (stage->card_place(brick).top >= top) return brick;
    return {};
}

// A large page: only the cards near the view exist, yet the scrollbar spans
// the whole tree at every scroll position, each card in view lies where its
// place in the tree says, and every card can be reached, shown and selected.
TEST_F(StageTest, ALargePageDrawsWhatIsNearTheViewAndEveryCardCanBeReached) {
    doc().replace_root(doc_mixed_page(2000), QStringLiteral("打开工程"));
    settle();
    StageView* stage = win().stage_view();
    const BrickId root = doc().root_id();
    QScrollBar* bar = stage->canvas()->verticalScrollBar();
    EXPECT_EQ(bar->maximum() + stage->canvas()->viewport()->height(), stage->card_place(root).height);
    EXPECT_LT(cards().size(), 500) << "not every brick has a card";

    for (const int at : {0, bar->maximum() / 3, bar->maximum() / 2 + 1234, bar->maximum()}) {
        bar->setValue(at);
        settle();
        EXPECT_EQ(bar->value(), at);
        expect_cards_in_place(stage);
    }
    // The cards around the view follow a moment after those in it: a card
    // a little below the view gets drawn without any scrolling.
    bar->setValue(bar->maximum() / 2);
    settle();
    const BrickId next = first_brick_from(stage, stage->canvas()->offset() + stage->canvas()->viewport()->height() + 200);
    ASSERT_TRUE(next);
    EXPECT_TRUE(wait_until([&] { return stage->card_of(next) != nullptr; }));
    expect_cards_in_place(stage);

    // After edits deep and shallow, the places the stage kept up to date
    // are those it finds measuring everything again.
    const BrickId first = doc_slot(root, "body").front();
    doc().move(first, 1);
    doc().add_to_slot(doc_slot(root, "body").at(5), "body", "p");
    doc().remove(doc_slot(doc_slot(root, "body").at(7), "body").front());
    doc().move(doc_slot(root, "body").at(3), -1);
    doc().undo_stack()->undo();
    // A card that loses its last child and gets one again; a cell moved
    // into a list, where its card carries a warning.
    const BrickId section = doc_slot(root, "body").at(2);
    const BrickId box = doc_slot(section, "body").back();
    doc().remove(doc_slot(box, "body").front());
    settle();
    doc().add_to_slot(box, "body", "h2");
    const BrickIds& section_body = doc_slot(section, "body");
    const BrickId list = section_body.at(section_body.size() - 4);
    const BrickId cell = doc_slot(doc_slot(section_body.at(section_body.size() - 3), "rows").front(), "cells").front();
    ASSERT_EQ(doc_at(list).btype, "ul");
    ASSERT_EQ(doc_at(cell).btype, "td");
    ASSERT_TRUE(doc().move_to(cell, list, "items", 1));
    ASSERT_TRUE(misplacement(doc().bricks(), doc_at(cell)));
    settle();
    const auto places = [&] {
        std::vector<std::pair<qint64, qint64>> all;
        for (BrickId brick : stage->stage_order()) {
            const StageView::CardPlace place = stage->card_place(brick);
            all.emplace_back(place.top, place.height);
        }
        return all;
    };
    const auto kept = places();
    stage->refresh();
    settle();
    EXPECT_EQ(kept, places());

    const std::vector<BrickId> order = stage->stage_order();
    for (std::size_t i = 0; i < order.size(); i += 97) {
        CardFrame* card = stage->reveal(order[i]);
        ASSERT_NE(card, nullptr) << i;
        EXPECT_TRUE(stage->canvas()->viewport()->rect().contains(card->mapTo(stage->canvas()->viewport(), QPoint(2, 2))));
        click_card_title(card);
        EXPECT_EQ(doc().selected_id(), order[i]);
    }
}

}  // namespace
}  // namespace tovani::testing

namespace tovani::testing {
namespace {

// The bricks of the cards drawn in a slot frame, in their order there.
std::vector<BrickId> drawn_in(SlotFrame* frame) {
    std::vector<BrickId> bricks;
    for (int i = 0; i < frame->layout()->count(); ++i)
        if (auto* card = qobject_cast<CardFrame*>(frame->layout()->itemAt(i)->widget())) bricks.push_back(card->brick());
    return bricks;
}

// A card that leaves the reach of the view comes back when its brick does,
// showing the brick as it is by then: a new value, the selection gone
// elsewhere, its slots' children taken or reordered, the brick itself
// taken and put back. The cards kept out of view stay few.
TEST_F(StageTest, ACardThatLeftTheViewComesBackAsItsBrickIsNow) {
    doc().replace_root(doc_mixed_page(2000), QStringLiteral("打开工程"));
    settle();
    StageView* stage = win().stage_view();
    const BrickId section = doc().root().slot("body")->front();
    const auto child = [&](const std::string& btype) {
        const BrickIds& items = doc_slot(section, "body");
        return *std::find_if(items.begin(), items.end(), [&](BrickId b) { return doc_at(b).btype == btype; });
    };
    const BrickId paragraph = child("p");
    const BrickId box = child("div");
    doc().select(paragraph);
    settle();
    CardFrame* before = stage->card_of(paragraph);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->selected());

    // Away, a little beyond the reach of the section's cards.
    QScrollBar* bar = stage->canvas()->verticalScrollBar();
    const qint64 away = stage->card_place(section).top + stage->card_place(section).height +
                        4 * stage->canvas()->viewport()->height() + 1500;
    stage->canvas()->set_offset(away);
    settle();
    ASSERT_EQ(stage->card_of(paragraph), nullptr);
    const BrickId far = first_brick_from(stage, away);
    ASSERT_TRUE(far);
    doc().set_prop(paragraph, "text", "回来了", Document::PropEdit::Choice);
    doc().remove(doc_slot(box, "body").front());
    doc().move(child("h2"), 1);
    doc().select(far);
    settle();

    stage->canvas()->set_offset(0);
    settle();
    CardFrame* back = stage->card_of(paragraph);
    ASSERT_EQ(back, before) << "the card rested and came back";
    EXPECT_FALSE(back->selected());
    EXPECT_EQ(static_cast<QLineEdit*>(prop_editor(back, QStringLiteral("文字")))->text(), QStringLiteral("回来了"));
    CardFrame* box_card = stage->reveal(box);
    ASSERT_NE(box_card, nullptr);
    EXPECT_TRUE(drawn_in(slot_frames(box_card).front()).empty());
    const std::vector<BrickId> drawn = drawn_in(slot_frames(stage->card_of(section)).front());
    ASSERT_FALSE(drawn.empty());
    const BrickIds& items = doc_slot(section, "body");
    const auto start = std::find(items.begin(), items.end(), drawn.front());
    ASSERT_NE(start, items.end());
    ASSERT_LE(drawn.size(), static_cast<std::size_t>(items.end() - start));
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], start[i]) << i;
    expect_cards_in_place(stage);

    // Taken and put back, the brick finds its card again.
    stage->canvas()->set_offset(0);
    settle();
    doc().remove(paragraph);
    settle();
    EXPECT_EQ(stage->card_of(paragraph), nullptr);
    doc().undo_stack()->undo();
    stage->canvas()->set_offset(0);
    settle();
    EXPECT_EQ(stage->card_of(paragraph), before);
    expect_cards_in_place(stage);

    // Through the whole page, a screenful at a time.
    for (int at = 0; at < bar->maximum(); at += bar->pageStep()) {
        bar->setValue(at);
        settle();
    }
    EXPECT_LT(stage->findChildren<CardFrame*>().size(), 1200) << "not every card that left the view is kept";
    expect_cards_in_place(stage);
}

// A page far taller than a widget may be (16,777,215 pixels): Ctrl+End
// selects and shows its last card with the gold border, every card in view
// lies in its place, Delete removes it and Ctrl+Home goes back to the page.
TEST_F(StageTest, APageTallerThanAnyWidgetReachesItsLastCard) {
    auto builder = doc().builder();
    const BrickId page = builder.create(catalogue(), "page");
    for (int i = 0; i < 200000; ++i) builder.append_child(page, "body", builder.create(catalogue(), "p"));
    doc().replace_root(doc().detached(page), QStringLiteral("打开工程"));
    StageView* stage = win().stage_view();
    ASSERT_TRUE(wait_until([&] { return !stage->measuring(); }));  // a tree this large is measured on a thread
    settle();
    ASSERT_GT(stage->card_place(page).height, qint64{QWIDGETSIZE_MAX});
    EXPECT_LT(stage->stage()->height(), 100000) << "the stage widget holds only the cards near the view";

    stage->canvas()->setFocus();
    QTest::keyClick(&win(), Qt::Key_End, Qt::ControlModifier);
    settle();
    const BrickId last = doc_slot(page, "body").back();
    EXPECT_EQ(doc().selected_id(), last);
    CardFrame* card = stage->card_of(last);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->selected());
    EXPECT_TRUE(shows_on_stage(card));
    expect_cards_in_place(stage);

    QTest::keyClick(&win(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(doc_slot(page, "body").size(), 199999u);
    expect_cards_in_place(stage);
    QTest::keyClick(&win(), Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(doc().selected_id(), page);

    EXPECT_EQ(stage->canvas()->offset(), 0);
}

}  // namespace
}  // namespace tovani::testing
