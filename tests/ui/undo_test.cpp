// Undo and redo of every kind of edit, the keyboard commands and the marker
// for unsaved work, through the real window.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "tests/support/scratch_bricks.h"
#include "tree_picture.h"

#include <QMenu>
#include "editor/views/stage_canvas.h"
#include "ui_support.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

// Shortcuts and focus changes need the window to be the active one.
class UndoTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(activate_window());
    }
};

// What an undo must give back: the tree, the selection and the page.
struct Snapshot {
    std::string tree;
    std::string selected;
    std::string page;

    static Snapshot take() {
        const BrickReader& bricks = doc().bricks();
        const Brick& sel = doc().selected();
        // The selection by its path of slot positions from the root.
        std::string path;
        for (const Brick* b = &sel; b->parent; b = bricks.parent_of(*b))
            path = bricks.parent_slot_name(*b) + "#" + std::to_string(bricks.index_in_parent(*b)) + "/" + path;
        return {picture(bricks, doc().root()), path + sel.btype, pages().page()};
    }
    bool operator==(const Snapshot&) const = default;
};

void expect_same(const Snapshot& actual, const Snapshot& expected) {
    EXPECT_EQ(actual.tree, expected.tree);
    EXPECT_EQ(actual.selected, expected.selected);
    EXPECT_EQ(actual.page, expected.page);
}

QLineEdit* entry_of(const QString& card, const QString& label) {
    return qobject_cast<QLineEdit*>(prop_editor(card_titled(card), label));
}

struct EditCase {
    const char* name;
    std::function<void()> edit;
    std::function<void()> setup = [] {};  // before the state the undo must give back
};

// A small page to edit: a box holding a heading and a button, the button selected.
void build_start() {
    doc().add_to_slot(doc().root_id(), "body", "div");
    doc().add_to_slot(body_child(0), "body", "h1");
    doc().add_to_slot(body_child(0), "body", "button");
    doc().undo_stack()->clear();
    doc().mark_clean();
}

// What the box of build_start holds now.
const BrickIds& in_box() { return doc_slot(body_child(0), "body"); }

const EditCase EDITS[] = {
    {"palette click", [] { QTest::mouseClick(palette_label(QStringLiteral("段落")), Qt::LeftButton); }},
    {"palette drag",
     [] {
         PaletteLabel* label = palette_label(QStringLiteral("图片"));
         QTest::mousePress(label, Qt::LeftButton);
         QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), label->mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(label, &move);
         QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(40, 40));
     }},
    {"slot menu",
     [] {
         win().stage_view()->show_add_menu(win().stage_view()->stage(), doc().root_id(), "onload", {"动作"});
         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
         ASSERT_NE(menu, nullptr);
         menu->actions().first()->trigger();
         menu->close();
     },
     [] { doc().select(doc().root_id()); }},
    {"smart placement with a new container", [] { doc().add_to_selected("li"); }},
    {"remove", [] { click_card_button(card_titled(QStringLiteral("大标题")), QStringLiteral("✕")); }},
    {"remove the selection's ancestor", [] { click_card_button(card_titled(QStringLiteral("方框")), QStringLiteral("✕")); }},
    {"move", [] { click_card_button(card_titled(QStringLiteral("按钮")), QStringLiteral("↑")); }},
    {"typing a burst", [] { QTest::keyClicks(entry_of(QStringLiteral("大标题"), QStringLiteral("文字")), "abc"); }},
    {"drop-down choice",
     [] {
         auto* list = qobject_cast<QComboBox*>(prop_editor(card_titled(QStringLiteral("文字大小")), QStringLiteral("大小")));
         ASSERT_NE(list, nullptr);
         list->setCurrentIndex(0);
         Q_EMIT list->activated(list->count() - 1);
     },
     [] { doc().add_to_selected("font-size"); }},
    {"colour", [] { doc().set_prop(doc().root_id(), "bgcolor", "#E74C3C", Document::PropEdit::Choice); }},
    {"clear",
     [] {
         dialogs().answers.push_back(true);
         win().clear();
     }},
    {"sample page", [] { win().load_demo(); }},
};

TEST_F(UndoTest, EveryEditUndoesAndRedoesExactly) {
    for (const EditCase& c : EDITS) {
        SCOPED_TRACE(c.name);
        doc().start_fresh();
        build_start();
        c.setup();
        doc().undo_stack()->clear();
        settle();
        const Snapshot before = Snapshot::take();
        c.edit();
        settle();
        const Snapshot after = Snapshot::take();
        EXPECT_NE(after.tree + after.selected, before.tree + before.selected) << "the edit changed nothing";
        EXPECT_EQ(doc().undo_stack()->count(), 1) << "one edit is one step";

        doc().undo_stack()->undo();
        settle();
        expect_same(Snapshot::take(), before);
        EXPECT_EQ(win().code_pane()->text(), before.page);
        doc().undo_stack()->redo();
        settle();
        expect_same(Snapshot::take(), after);
    }
}

TEST_F(UndoTest, TypingBurstsAreStepsAndTheEntryUndoesItsOwnTypingFirst) {
    build_start();
    QLineEdit* entry = entry_of(QStringLiteral("大标题"), QStringLiteral("文字"));
    const std::string original = *doc_at(in_box().at(0)).prop("text");
    entry->setFocus();
    entry->end(false);
    QTest::keyClicks(entry, "xy");
    EXPECT_EQ(doc().undo_stack()->count(), 1);
    // Focus elsewhere ends the burst; typing again is a second step.
    win().stage_view()->setFocus();
    entry->setFocus();
    QTest::keyClicks(entry, "z");
    EXPECT_EQ(doc().undo_stack()->count(), 2);
    EXPECT_EQ(*doc_at(in_box().at(0)).prop("text"), original + "xyz");

    // Ctrl+Z in the entry undoes the entry's own typing; the page follows.
    const auto stored = [] { return *doc_at(in_box().at(0)).prop("text"); };
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(entry->text().toStdString(), original + "xyz");
    EXPECT_EQ(stored(), entry->text().toStdString());
    // With nothing left of its own, Ctrl+Z reaches the page's history.
    for (int i = 0; i < 10 && doc().undo_stack()->canUndo(); ++i) QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(doc().undo_stack()->canUndo());
    EXPECT_EQ(stored(), original);
    EXPECT_EQ(entry->text().toStdString(), original);
}

TEST_F(UndoTest, UndoAfterOpenAndSampleGivesThePreviousTreeBack) {
    build_start();
    const Snapshot work = Snapshot::take();
    win().load_demo();
    QTest::keyClick(&win(), Qt::Key_Z, Qt::ControlModifier);
    expect_same(Snapshot::take(), work);

    // Open, Ctrl+Z, save as: the page from before the open, byte for byte;
    // Ctrl+Shift+Z, save as: the opened project, byte for byte.
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("demo.brick"));
    auto builder = scratch_builder();
    const BrickId demo = build_demo_tree(builder, builtin_catalogue());
    write_project_file(opened.toStdString(), scratch(), scratch().at(demo));
    dialogs().open_paths.push_back(opened);
    QTest::keyClick(&win(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(doc().bricks().subtree_size(doc().root_id()), scratch().subtree_size(demo));
    QTest::keyClick(&win(), Qt::Key_Z, Qt::ControlModifier);
    const QString before_path = dir.filePath(QStringLiteral("before.brick"));
    dialogs().save_paths.push_back(before_path);
    QTest::keyClick(&win(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(read_text_file(before_path.toStdString()), project_text(doc().bricks(), doc().root()));
    expect_same(Snapshot::take(), work);
    QTest::keyClick(&win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    const QString again = dir.filePath(QStringLiteral("again.brick"));
    dialogs().save_paths.push_back(again);
    QTest::keyClick(&win(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(read_text_file(again.toStdString()), read_text_file(opened.toStdString()));
}

TEST_F(UndoTest, KeysOfTheStageActOutsideEntriesOnly) {
    build_start();  // the button is selected
    win().stage_view()->setFocus();
    QTest::keyClick(&win(), Qt::Key_Up);
    EXPECT_EQ(doc().selected().btype, "h1");
    QTest::keyClick(&win(), Qt::Key_Left);
    EXPECT_EQ(doc().selected().btype, "div");
    QTest::keyClick(&win(), Qt::Key_Right);
    EXPECT_EQ(doc().selected().btype, "h1");
    QTest::keyClick(&win(), Qt::Key_Down);
    EXPECT_EQ(doc().selected().btype, "button");

    QTest::keyClick(&win(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(doc_at(in_box().at(0)).btype, "button");
    QTest::keyClick(&win(), Qt::Key_Y, Qt::ControlModifier);  // nothing to redo
    QTest::keyClick(&win(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc_at(in_box().at(0)).btype, "h1");
    QTest::keyClick(&win(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc_at(in_box().at(0)).btype, "button");
    QTest::keyClick(&win(), Qt::Key_Down, Qt::AltModifier);

    // Delete inside an entry deletes a character, not the brick.
    QLineEdit* entry = entry_of(QStringLiteral("大标题"), QStringLiteral("文字"));
    entry->setFocus();
    entry->home(false);
    const QString text = entry->text();
    QTest::keyClick(entry, Qt::Key_Delete);
    EXPECT_EQ(entry->text(), text.mid(1));
    EXPECT_EQ(in_box().size(), 2u);
    // Going into the entry selected its card; Up there moves the text cursor, not the selection.
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(doc().selected().btype, "h1");

    // Outside it removes the selection, never the page.
    win().stage_view()->setFocus();
    QTest::keyClick(&win(), Qt::Key_Delete);
    EXPECT_EQ(in_box().size(), 1u);
    EXPECT_EQ(doc().selected().btype, "div");
    doc().select(doc().root_id());
    QTest::keyClick(&win(), Qt::Key_Delete);
    EXPECT_EQ(doc().root().slot("body")->size(), 1u);
}

TEST_F(UndoTest, TheTitleMarksUnsavedWork) {
    const auto title = [] { return win().windowHandle()->title(); };
    EXPECT_EQ(title(), QStringLiteral("Tovani — 积木搭网页"));
    doc().add_to_selected("p");
    EXPECT_TRUE(win().isWindowModified());
    EXPECT_EQ(title(), QStringLiteral("Tovani — 积木搭网页*"));

    QTemporaryDir dir;
    dialogs().save_paths.push_back(dir.filePath(QStringLiteral("a.brick")));
    win().save_project();
    // Once the project has a file, the title names it.
    EXPECT_EQ(title(), QStringLiteral("a.brick — Tovani — 积木搭网页"));
    doc().add_to_selected("h1");
    EXPECT_TRUE(win().isWindowModified());
    EXPECT_EQ(title(), QStringLiteral("a.brick — Tovani — 积木搭网页*"));
    doc().undo_stack()->undo();
    EXPECT_FALSE(win().isWindowModified());
    EXPECT_EQ(title(), QStringLiteral("a.brick — Tovani — 积木搭网页"));
}

// Keys act on the card that was clicked, not on an entry typed into before:
// a click on a card's title (or Esc in the entry) takes the keys to the stage.
TEST_F(UndoTest, KeysActOnTheCardYouClicked) {
    doc().add_to_selected("h1");
    doc().add_to_selected("p");
    doc().select(doc().root_id());
    settle();
    (&win())->activateWindow();
    CardFrame* paragraph = card_titled(QStringLiteral("段落"));
    ASSERT_NE(paragraph, nullptr);
    auto* entry = qobject_cast<QLineEdit*>(prop_editor(paragraph, QStringLiteral("文字")));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::keyClicks(entry, QStringLiteral("ab"));
    const QString typed = entry->text();

    CardFrame* heading = card_titled(QStringLiteral("大标题"));
    QTest::mouseClick(heading->head(), Qt::LeftButton, {}, heading->head()->title_rect().center());
    EXPECT_EQ(doc().selected_id(), body_child(0));
    EXPECT_FALSE(entry->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_EQ(doc().root().slot("body")->size(), 1u) << "the heading went, not two letters";
    EXPECT_EQ(doc_at(body_child(0)).btype, "p");
    EXPECT_EQ(entry->text(), typed);

    // Esc in an entry does the same.
    QTest::mouseClick(entry, Qt::LeftButton);
    doc().select(body_child(0));
    QTest::keyClick(entry, Qt::Key_Escape);
    EXPECT_FALSE(entry->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_TRUE(doc().root().slot("body")->empty());

    // Ctrl+Z undoes the last step, the removal, not the entry's typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(doc().root().slot("body")->size(), 1u);
    EXPECT_EQ(*doc_at(body_child(0)).prop("text"), typed.toStdString());
}

// Delete and Ctrl+X leave the stage where it was: the selection moves to the
// page, whose card starts at the top, but the view does not follow it there.
TEST_F(UndoTest, TheStageKeepsItsPlaceAfterARemoval) {
    for (int i = 0; i < 40; ++i) doc().add_to_slot(doc().root_id(), "body", "p");
    settle();
    QScrollBar* bar = win().stage_view()->canvas()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2000);
    doc().select(body_child(20));
    settle();
    const int place = bar->value();
    ASSERT_GT(place, 500);
    doc().remove(body_child(20));
    settle();
    EXPECT_EQ(doc().selected_id(), doc().root_id());
    EXPECT_EQ(bar->value(), place);
}

// The history's buttons: enabled while there is a step, naming it; a save
// leaves the steps, so it changes neither.
TEST_F(UndoTest, TheUndoButtonsFollowTheHistory) {
    const auto button = [](const QString& text) {
        for (QPushButton* b : win().findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return static_cast<QPushButton*>(nullptr);
    };
    QPushButton* undo = button(QStringLiteral("↶ 撤销"));
    QPushButton* redo = button(QStringLiteral("↷ 重做"));
    ASSERT_TRUE(undo && redo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    doc().add_to_selected("h1");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->toolTip(), QStringLiteral("撤销：添加积木"));
    EXPECT_FALSE(redo->isEnabled());

    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_TRUE(doc().root().slot("body")->empty());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->toolTip(), QStringLiteral("重做：添加积木"));

    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(doc().root().slot("body")->size(), 1u);

    doc().mark_clean();  // as a save does
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->toolTip(), QStringLiteral("撤销：添加积木"));
}

TEST_F(UndoTest, ShortcutsShowInTheToolbarTooltips) {
    QStringList tips;
    for (QPushButton* b : win().findChildren<QPushButton*>())
        if (!b->toolTip().isEmpty()) tips << b->toolTip();
    EXPECT_TRUE(tips.contains(QStringLiteral("保存工程（Ctrl+S）"))) << tips.join(" ").toStdString();
    EXPECT_TRUE(tips.contains(QStringLiteral("浏览器预览（F5）")));
}

}  // namespace
}  // namespace tovani::testing
