// The stage: cards, selection, moving, removing and the add menus.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include "tests/support/mixed_page.h"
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
    doc().add_to_slot(*doc().tree().root_brick(), "body", "h1");
    doc().select(*doc().tree().root_brick());
    click_card_title(card_titled(QStringLiteral("大标题")));
    EXPECT_EQ(&doc().tree().selected(), body_child(0).get());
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

    doc().add_to_slot(*doc().tree().root_brick(), "body", "p");
    doc().select(*doc().tree().root_brick());
    QWidget* entry = prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字"));
    QTest::mouseClick(entry->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(&doc().tree().selected(), doc().tree().root_brick().get());
}

TEST_F(StageTest, MovingReordersTheCardsAndRebuildsNone) {
    Brick& page = *doc().tree().root_brick();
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
    EXPECT_EQ(body_child(0)->btype, "p");
    EXPECT_EQ(body_child(1)->btype, "h1");
    // Drawn in the new order.
    EXPECT_LT(paragraph->mapTo(&win(), QPoint()).y(), card_titled(QStringLiteral("大标题"))->mapTo(&win(), QPoint()).y());
}

TEST_F(StageTest, RemovingSelectsTheParentWhenTheSelectionGoes) {
    Brick& page = *doc().tree().root_brick();
    doc().add_to_slot(page, "body", "div");
    Brick& div = *body_child(0);
    doc().add_to_slot(div, "body", "p");
    doc().add_to_slot(page, "body", "h1");  // selected now
    // Removing elsewhere keeps the selection.
    doc().remove(*div.slot("body")->at(0));
    EXPECT_EQ(&doc().tree().selected(), body_child(1).get());

    doc().add_to_slot(div, "body", "p");  // the p inside the div is selected
    click_card_button(card_titled(QStringLiteral("方框")), QStringLiteral("✕"));
    EXPECT_EQ(&doc().tree().selected(), &page);
    EXPECT_EQ(card_titled(QStringLiteral("方框")), nullptr);
    EXPECT_EQ(page_card()->border(), QColor(QStringLiteral("#FFD700")));
}

// The second click of a double-click on "✕" lands on the card redrawn under
// the pointer; it must not remove that one too. "↑" and "↓" repeat.
TEST_F(StageTest, DoubleClickingRemoveTakesOutOneBrick) {
    Brick& page = *doc().tree().root_brick();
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
    ASSERT_EQ(page.slot("body")->size(), 2u);
    EXPECT_EQ(body_child(0)->btype, "h1");

    click_card_button(card_titled(QStringLiteral("中标题")), QStringLiteral("↑"));
    second_click(card_titled(QStringLiteral("中标题")), QStringLiteral("↓"));
    EXPECT_EQ(body_child(1)->btype, "h2");  // up, then down again
}

TEST_F(StageTest, AButtonsClickSlotMenuListsTheActionsAndAddsIntoThatSlot) {
    Brick& page = *doc().tree().root_brick();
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
    EXPECT_EQ(menu->pos(), onclick->mapToGlobal(onclick->frame_rect().topLeft()) + QPoint(0, 20));

    choose(menu, QStringLiteral("弹窗"));
    const BrickList& actions = *body_child(0)->slot("onclick");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->btype, "alert");
    EXPECT_EQ(&doc().tree().selected(), actions[0].get());
    EXPECT_EQ(card_titled(QStringLiteral("弹窗"))->border(), QColor(QStringLiteral("#FFD700")));
}

TEST_F(StageTest, ThePageBodyMenuPutsACellStraightIntoTheBody) {
    QMenu* menu = open_add_menu(slot_frames(page_card()).at(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entries(menu).contains(QStringLiteral("单元格")));
    EXPECT_FALSE(entries(menu).contains(QStringLiteral("我的页面")));
    choose(menu, QStringLiteral("单元格"));
    ASSERT_EQ(doc().tree().root_brick()->slot("body")->size(), 1u);
    EXPECT_EQ(body_child(0)->btype, "td");
}

TEST_F(StageTest, ABrickOfARemovedTypeShowsAsGreyCardAndCanBeRemoved) {
    catalogue().add_type("x-box", BlockDef{"结构", "星框", {}, {{"inner", "里面", {"结构"}}}}, {}, nullptr);
    Brick& page = *doc().tree().root_brick();
    doc().add_to_slot(page, "body", "x-box");
    doc().add_to_slot(*body_child(0), "inner", "p");
    catalogue().remove_type("x-box");
    win().stage_view()->refresh();  // redraws without the type in the catalogue

    CardFrame* unknown = card_titled(QStringLiteral("未知积木 x-box"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_NE(card_titled(QStringLiteral("段落")), nullptr);  // its children still show
    click_card_button(unknown, QStringLiteral("✕"));
    EXPECT_TRUE(page.slot("body")->empty());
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
    for (int i = 0; i < 40; ++i) doc().add_to_slot(*doc().root_brick(), "body", "p");
    doc().select(*doc().root_brick());
    bar->setValue(0);
    settle();

    doc().add_to_selected("h1");  // lands at the end of the long body
    settle();
    ASSERT_GT(bar->value(), 0);
    EXPECT_TRUE(shows_on_stage(card_titled(QStringLiteral("大标题"))));

    // Back at the top, a style lands in the last paragraph, far below.
    doc().select(*body_child(39));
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
    EXPECT_EQ(stage->stage()->width(), stage->card_place(*doc().root_brick()).width);
    int checked = 0;
    for (CardFrame* card : cards()) {
        const StageView::CardPlace place = stage->card_place(*card->brick());
        const qint64 top = place.top - canvas->offset();
        if (top < 0 || top >= view.height()) continue;
        ++checked;
        EXPECT_EQ(card->mapTo(canvas->viewport(), QPoint(0, 0)).y(), top) << card->brick()->btype;
        if (top + place.height <= view.height()) EXPECT_EQ(card->height(), place.height) << card->brick()->btype;
    }
    EXPECT_GT(checked, 0);
}

// The first brick in drawing order whose card's top lies at `top` or below.
Brick* first_brick_from(StageView* stage, qint64 top) {
    for (Brick* brick : stage->stage_order())
        if (stage->card_place(*brick).top >= top) return brick;
    return nullptr;
}

// A large page: only the cards near the view exist, yet the scrollbar spans
// the whole tree at every scroll position, each card in view lies where its
// place in the tree says, and every card can be reached, shown and selected.
TEST_F(StageTest, ALargePageDrawsWhatIsNearTheViewAndEveryCardCanBeReached) {
    doc().replace_root(trees::mixed_page(2000), QStringLiteral("打开工程"));
    settle();
    StageView* stage = win().stage_view();
    Brick& root = *doc().root_brick();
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
    Brick* next = first_brick_from(stage, stage->canvas()->offset() + stage->canvas()->viewport()->height() + 200);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(wait_until([&] { return stage->card_of(next) != nullptr; }));
    expect_cards_in_place(stage);

    // After edits deep and shallow, the places the stage kept up to date
    // are those it finds measuring everything again.
    Brick& first = *root.slot("body")->front();
    doc().move(first, 1);
    doc().add_to_slot(*root.slot("body")->at(5), "body", "p");
    doc().remove(*root.slot("body")->at(7)->slot("body")->front());
    doc().move(*root.slot("body")->at(3), -1);
    doc().undo_stack()->undo();
    // A card that loses its last child and gets one again; a cell moved
    // into a list, where its card carries a warning.
    Brick& section = *root.slot("body")->at(2);
    Brick& box = *section.slot("body")->back();
    doc().remove(*box.slot("body")->front());
    settle();
    doc().add_to_slot(box, "body", "h2");
    Brick& list = *section.slot("body")->at(section.slot("body")->size() - 4);
    Brick& cell = *section.slot("body")->at(section.slot("body")->size() - 3)->slot("rows")->front()->slot("cells")->front();
    ASSERT_EQ(list.btype, "ul");
    ASSERT_EQ(cell.btype, "td");
    ASSERT_TRUE(doc().move_to(cell, list, "items", 1));
    ASSERT_TRUE(misplacement(cell));
    settle();
    const auto places = [&] {
        std::vector<std::pair<qint64, qint64>> all;
        for (Brick* brick : stage->stage_order()) {
            const StageView::CardPlace place = stage->card_place(*brick);
            all.emplace_back(place.top, place.height);
        }
        return all;
    };
    const auto kept = places();
    stage->refresh();
    settle();
    EXPECT_EQ(kept, places());

    const std::vector<Brick*> order = stage->stage_order();
    for (std::size_t i = 0; i < order.size(); i += 97) {
        CardFrame* card = stage->reveal(*order[i]);
        ASSERT_NE(card, nullptr) << i;
        EXPECT_TRUE(stage->canvas()->viewport()->rect().contains(card->mapTo(stage->canvas()->viewport(), QPoint(2, 2))));
        click_card_title(card);
        EXPECT_EQ(&doc().selected(), order[i]);
    }
}

}  // namespace
}  // namespace tovani::testing

namespace tovani::testing {
namespace {

// The bricks of the cards drawn in a slot frame, in their order there.
std::vector<const Brick*> drawn_in(SlotFrame* frame) {
    std::vector<const Brick*> bricks;
    for (int i = 0; i < frame->layout()->count(); ++i)
        if (auto* card = qobject_cast<CardFrame*>(frame->layout()->itemAt(i)->widget())) bricks.push_back(card->brick());
    return bricks;
}

// A card that leaves the reach of the view comes back when its brick does,
// showing the brick as it is by then: a new value, the selection gone
// elsewhere, its slots' children taken or reordered, the brick itself
// taken and put back. The cards kept out of view stay few.
TEST_F(StageTest, ACardThatLeftTheViewComesBackAsItsBrickIsNow) {
    doc().replace_root(trees::mixed_page(2000), QStringLiteral("打开工程"));
    settle();
    StageView* stage = win().stage_view();
    Brick& root = *doc().root_brick();
    Brick& section = *root.slot("body")->front();
    const BrickList& items = *section.slot("body");
    const auto child = [&](const std::string& btype) {
        return std::find_if(items.begin(), items.end(), [&](const BrickPtr& b) { return b->btype == btype; })->get();
    };
    Brick& paragraph = *child("p");
    Brick& box = *child("div");
    doc().select(paragraph);
    settle();
    CardFrame* before = stage->card_of(&paragraph);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->selected());

    // Away, a little beyond the reach of the section's cards.
    QScrollBar* bar = stage->canvas()->verticalScrollBar();
    const qint64 away = stage->card_place(section).top + stage->card_place(section).height +
                        4 * stage->canvas()->viewport()->height() + 1500;
    stage->canvas()->set_offset(away);
    settle();
    ASSERT_EQ(stage->card_of(&paragraph), nullptr);
    Brick* far = first_brick_from(stage, away);
    ASSERT_NE(far, nullptr);
    doc().set_prop(paragraph, "text", "回来了", Document::PropEdit::Choice);
    doc().remove(*box.slot("body")->front());
    doc().move(*child("h2"), 1);
    doc().select(*far);
    settle();

    stage->canvas()->set_offset(0);
    settle();
    CardFrame* back = stage->card_of(&paragraph);
    ASSERT_EQ(back, before) << "the card rested and came back";
    EXPECT_FALSE(back->selected());
    EXPECT_EQ(static_cast<QLineEdit*>(prop_editor(back, QStringLiteral("文字")))->text(), QStringLiteral("回来了"));
    CardFrame* box_card = stage->reveal(box);
    ASSERT_NE(box_card, nullptr);
    EXPECT_TRUE(drawn_in(slot_frames(box_card).front()).empty());
    const std::vector<const Brick*> drawn = drawn_in(slot_frames(stage->card_of(&section)).front());
    ASSERT_FALSE(drawn.empty());
    const auto start = std::find_if(items.begin(), items.end(), [&](const BrickPtr& b) { return b.get() == drawn.front(); });
    ASSERT_NE(start, items.end());
    ASSERT_LE(drawn.size(), static_cast<std::size_t>(items.end() - start));
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], start[i].get()) << i;
    expect_cards_in_place(stage);

    // Taken and put back, the brick finds its card again.
    stage->canvas()->set_offset(0);
    settle();
    doc().remove(paragraph);
    settle();
    EXPECT_EQ(stage->card_of(&paragraph), nullptr);
    doc().undo_stack()->undo();
    stage->canvas()->set_offset(0);
    settle();
    EXPECT_EQ(stage->card_of(&paragraph), before);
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
    // Made beside the event loop: the test's own work, which takes seconds
    // on a busy machine while the watchdog watches this thread.
    BrickPtr page = run_off_thread([] {
        BrickPtr made = Brick::create(catalogue(), "page");
        for (int i = 0; i < 200000; ++i) made->append_child("body", Brick::create(catalogue(), "p"));
        return made;
    });
    doc().replace_root(page, QStringLiteral("打开工程"));
    settle();
    StageView* stage = win().stage_view();
    ASSERT_GT(stage->card_place(*page).height, qint64{QWIDGETSIZE_MAX});
    EXPECT_LT(stage->stage()->height(), 100000) << "the stage widget holds only the cards near the view";

    stage->canvas()->setFocus();
    QTest::keyClick(&win(), Qt::Key_End, Qt::ControlModifier);
    settle();
    Brick* last = page->slot("body")->back().get();
    EXPECT_EQ(&doc().selected(), last);
    CardFrame* card = stage->card_of(last);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->selected());
    EXPECT_TRUE(shows_on_stage(card));
    expect_cards_in_place(stage);

    QTest::keyClick(&win(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(page->slot("body")->size(), 199999u);
    expect_cards_in_place(stage);
    QTest::keyClick(&win(), Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(&doc().selected(), page.get());
    EXPECT_EQ(stage->canvas()->offset(), 0);
}

}  // namespace
}  // namespace tovani::testing
