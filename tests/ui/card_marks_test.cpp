// Folding, notes and switching off through the real window: the ▾ toggle,
// the card menu and Ctrl+/, each undone and redone exactly (the tree and the
// saved file), and the folded card measured like any other.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "editor/projects/project_file.h"
#include "editor/views/card_builder.h"
#include "editor/views/prop_entry.h"
#include "editor/views/stage_canvas.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class CardMarksUiTest : public UiTest {
protected:
    BrickId div, paragraph, button;

    // page.body: [div{body: [p, span]}, button{onclick: [alert]}], in a tall window.
    void SetUp() override {
        UiTest::SetUp();
        win().resize(1280, 1600);
        ASSERT_TRUE(activate_window());
        doc().add_to_slot(doc().root_id(), "body", "div");
        div = doc().selected_id();
        doc().add_to_slot(div, "body", "p");
        paragraph = doc().selected_id();
        doc().add_to_slot(div, "body", "span");
        doc().add_to_slot(doc().root_id(), "body", "button");
        button = doc().selected_id();
        doc().add_to_slot(button, "onclick", "alert");
        doc().select(doc().root_id());
        settle();
    }
    void TearDown() override {
        win().resize(1280, 800);
        UiTest::TearDown();
    }

    CardFrame* card(BrickId b) const { return win().stage_view()->card_of(b); }
    // What a save writes now.
    static std::string saved() { return project_text(doc().bricks(), doc().root()); }

    // Ctrl+Z and Ctrl+Shift+Z on the stage, as the user presses them.
    static void key_on_stage(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        win().stage_view()->canvas()->setFocus();
        QTest::keyClick(&win(), static_cast<Qt::Key>(key), mods);
        settle();
    }
    // The step just done goes back and comes again, to the very bytes.
    static void expect_undone_and_redone(const std::string& before, const std::string& after) {
        EXPECT_EQ(saved(), after);
        key_on_stage(Qt::Key_Z);
        EXPECT_EQ(saved(), before);
        key_on_stage(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(saved(), after);
    }

    // The card menu of `b` by a right click on its head; chooses `text`.
    static void choose_in_card_menu(CardFrame* c, const QString& text) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 8), c->mapToGlobal(QPoint(20, 8)));
        QApplication::sendEvent(card_head(c), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        bool found = false;
        for (QAction* a : menu->actions())
            if (a->text() == text && a->isEnabled()) {
                found = true;
                a->trigger();
            }
        menu->close();
        // The window's keys work again once it is active.
        EXPECT_TRUE(activate_window());
        settle();
        EXPECT_TRUE(found) << text.toStdString();
    }
};

// The note's entry on the card itself, clicked into as the user would.
PropEntry* note_entry(CardFrame* c) {
    for (PropEntry* entry : c->findChildren<PropEntry*>())
        if (entry->accessibleName() == QStringLiteral("注释") && entry->parentWidget()->parentWidget() == c) {
            QTest::mouseClick(entry, Qt::LeftButton);
            return entry;
        }
    return nullptr;
}

QLabel* summary_of(CardFrame* c) {
    for (QLabel* label : c->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->text().startsWith(QStringLiteral("里面"))) return label;
    return nullptr;
}

TEST_F(CardMarksUiTest, TheToggleFoldsACardToItsHeadAndALineAndBack) {
    const std::string before = saved();
    QToolButton* toggle = card_head(card(div))->fold_toggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("折叠"));
    EXPECT_EQ(card_head(card(paragraph))->fold_toggle()->accessibleName(), QStringLiteral("折叠"));
    EXPECT_EQ(card_head(card(doc().root_id()))->fold_toggle(), nullptr) << "the page itself does not fold";
    EXPECT_EQ(card_head(card(button))->fold_toggle() != nullptr, true);

    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_TRUE(doc_at(div).collapsed);
    ASSERT_NE(card(div), nullptr);
    ASSERT_NE(summary_of(card(div)), nullptr);
    EXPECT_EQ(summary_of(card(div))->text(), QStringLiteral("里面有 2 块积木"));
    EXPECT_EQ(card(paragraph), nullptr) << "what is inside is not drawn";
    EXPECT_TRUE(slot_frames(card(div)).isEmpty());
    EXPECT_EQ(card_head(card(div))->fold_toggle()->accessibleName(), QStringLiteral("展开"));
    // Measured without drawing, the folded card has the height it is drawn with.
    EXPECT_EQ(win().stage_view()->card_place(div).height, card(div)->height());
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("折叠积木"));
    EXPECT_TRUE(win().isWindowModified());
    expect_undone_and_redone(before, saved());

    // The keyboard reaches the toggle: Space on it unfolds.
    QToolButton* unfold = card_head(card(div))->fold_toggle();
    unfold->setFocus(Qt::TabFocusReason);
    QTest::keyClick(unfold, Qt::Key_Space);
    settle();
    EXPECT_FALSE(doc_at(div).collapsed);
    EXPECT_EQ(saved(), before);
    EXPECT_NE(card(paragraph), nullptr);
}

TEST_F(CardMarksUiTest, ANoteIsAddedInPlaceUndoneRedoneAndClearedAway) {
    const std::string before = saved();
    choose_in_card_menu(card(button), QStringLiteral("添加注释"));
    auto* entry = note_entry(card(button));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(doc().undo_stack()->count(), 5) << "an empty note is no step yet";
    type_text(entry, QStringLiteral("点了会打招呼"));
    QTest::keyClick(entry, Qt::Key_Return);
    settle();
    const std::string* note = doc().bricks().comment(doc_at(button));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(*note, "点了会打招呼");
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("添加注释"));
    // Measured without drawing, the card with its note has the height it is drawn with.
    EXPECT_EQ(win().stage_view()->card_place(button).height, card(button)->height());
    expect_undone_and_redone(before, saved());
    ASSERT_NE(note_entry(card(button)), nullptr);
    EXPECT_EQ(note_entry(card(button))->text(), QStringLiteral("点了会打招呼"));

    // Cleared, the note goes, and so does its row.
    const std::string with_note = saved();
    choose_in_card_menu(card(button), QStringLiteral("添加注释"));
    entry = note_entry(card(button));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("点了会打招呼"));
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClick(entry, Qt::Key_Return);
    settle();
    EXPECT_EQ(doc().bricks().comment(doc_at(button)), nullptr);
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("删除注释"));
    EXPECT_EQ(note_entry(card(button)), nullptr);
    EXPECT_EQ(win().stage_view()->card_place(button).height, card(button)->height());
    expect_undone_and_redone(with_note, before);

    // A note opened and left empty goes again without a step.
    const int steps = doc().undo_stack()->index();
    choose_in_card_menu(card(div), QStringLiteral("添加注释"));
    ASSERT_NE(note_entry(card(div)), nullptr);
    win().stage_view()->canvas()->setFocus();
    settle();
    EXPECT_EQ(note_entry(card(div)), nullptr);
    EXPECT_EQ(doc().undo_stack()->index(), steps);
    EXPECT_EQ(win().stage_view()->card_place(div).height, card(div)->height());
}

TEST_F(CardMarksUiTest, CtrlSlashSwitchesABlockOffAndOnAndThePageFollows) {
    const std::string before = saved();
    const std::string page_before = page_html();
    click_card_title(card(button));
    key_on_stage(Qt::Key_Slash);
    EXPECT_TRUE(doc_at(button).disabled);
    EXPECT_TRUE(card(button)->switched_off());
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("停用积木"));
    ASSERT_TRUE(wait_until([] { return pages().up_to_date(); }));
    EXPECT_EQ(page_html().find("<button"), std::string::npos) << "the page leaves it out";
    expect_undone_and_redone(before, saved());

    // The card menu says what it does now, and switches it on again.
    choose_in_card_menu(card(button), QStringLiteral("启用积木"));
    EXPECT_FALSE(doc_at(button).disabled);
    EXPECT_FALSE(card(button)->switched_off());
    EXPECT_EQ(saved(), before);
    ASSERT_TRUE(wait_until([] { return pages().up_to_date(); }));
    EXPECT_EQ(page_html(), page_before);
}

TEST_F(CardMarksUiTest, ThePagesMenuFoldsAndUnfoldsEverythingInOneStepEach) {
    const std::string before = saved();
    choose_in_card_menu(card(doc().root_id()), QStringLiteral("全部折叠"));
    for (BrickId b : {div, button}) EXPECT_TRUE(doc_at(b).collapsed);
    EXPECT_EQ(card(paragraph), nullptr);
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("全部折叠"));
    expect_undone_and_redone(before, saved());

    choose_in_card_menu(card(doc().root_id()), QStringLiteral("全部展开"));
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(doc().undo_stack()->undoText(), QStringLiteral("全部展开"));
}

TEST_F(CardMarksUiTest, CtrlEndOpensTheFoldsAroundTheLastBrick) {
    doc().set_collapsed(button, true);
    settle();
    ASSERT_EQ(card(doc_slot(button, "onclick").front()), nullptr);
    key_on_stage(Qt::Key_End);
    const BrickId alert = doc_slot(button, "onclick").front();
    EXPECT_EQ(doc().selected_id(), alert);
    EXPECT_FALSE(doc_at(button).collapsed);
    EXPECT_NE(card(alert), nullptr);
}

}  // namespace
}  // namespace tovani::testing
