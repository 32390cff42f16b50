/*
 * Test fixture and helpers that drive the editor window through the widgets a user sees. SetUp
 * resets the shared document, catalogue, palette tab and scripted dialogs, and TearDown closes
 * every visible top-level widget except the main window. The lookup helpers match widgets by their
 * displayed text, including the padding the views add. The click helpers send mouse events to the
 * centres of the head's own rectangles. The menu helpers go through QApplication's active popup,
 * so menu_of must open a menu before choose_in_menu can pick from it.
 */
#include "ui_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "editor/core/catalogue.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/mixed_page.h"

namespace tovani::testing {

void UiTest::SetUp() {
    // Drops types added by earlier tests, so the catalogue is back to its built-in types before
    // the page is rebuilt.
    remove_added_types(catalogue());
    doc().start_fresh();
    palette_view()->choose_category(QStringLiteral("结构"));
    win().stage_view()->refresh();
    // A fresh ScriptedDialogs, so answers or paths queued by one test are not used by the next.
    dialogs() = ScriptedDialogs();
    settle();
}

void UiTest::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != (&win()) && w->isVisible()) w->close();
    settle();
}

QList<PaletteLabel*> palette_labels() {
    return palette_view()->palette()->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly);
}

PaletteLabel* palette_label(const QString& text) {
    for (PaletteLabel* label : palette_labels())
        if (label->text() == QStringLiteral("  ") + text) return label;
    return nullptr;
}

QList<CardFrame*> cards() { return win().stage_view()->stage()->findChildren<CardFrame*>(); }

CardHead* card_head(CardFrame* card) { return card->findChild<CardHead*>(QString(), Qt::FindDirectChildrenOnly); }

QString card_title(CardFrame* card) { return card_head(card)->title(); }

CardFrame* card_titled(const QString& label) {
    for (CardFrame* card : cards())
        if (card_title(card) == QStringLiteral("  ") + label + QStringLiteral("  ")) return card;
    return nullptr;
}

bool has_card_button(CardFrame* card, const QString& text) {
    CardHead* head = card_head(card);
    for (int i = 0; i < head->button_count(); ++i)
        if (head->button_text(i) == text) return true;
    return false;
}

void click_card_button(CardFrame* card, const QString& text) {
    CardHead* head = card_head(card);
    for (int i = 0; i < head->button_count(); ++i)
        if (head->button_text(i) == text) return QTest::mouseClick(head, Qt::LeftButton, {}, head->button_rect(i).center());
    ADD_FAILURE() << "no button " << text.toStdString();
}

void click_card_title(CardFrame* card) {
    CardHead* head = card_head(card);
    QTest::mouseClick(head, Qt::LeftButton, {}, head->title_rect().center());
}

QWidget* prop_editor(CardFrame* card, const QString& label) {
    // Only the card's direct children are rows, so the property rows of nested cards are never
    // searched.
    for (QObject* row : card->children()) {
        auto* cell = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        if (!cell || cell->text() != label) continue;
        for (QObject* child : row->children())
            if (child != cell && child->isWidgetType()) return static_cast<QWidget*>(child);
    }
    return nullptr;
}

QList<SlotFrame*> slot_frames(CardFrame* card) {
    return card->findChildren<SlotFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

BrickId body_child(std::size_t i) { return doc().root().slot("body")->at(i); }

DetachedSubtree doc_mixed_page(std::size_t bricks) {
    auto builder = doc().builder();
    return doc().detached(trees::mixed_page(builder, bricks));
}

std::string page_html() {
    pages().page();  // the page follows the last change first
    return win().code_pane()->text();
}

QStringList menu_of(CardFrame* card) {
    // The event goes straight to the head at a point inside it; if no popup opens, the list comes
    // back empty.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 8), card->mapToGlobal(QPoint(20, 8)));
    QApplication::sendEvent(card_head(card), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    if (!menu) return texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
}

void choose_in_menu(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        if (a->text() == text) a->trigger();
    menu->close();
    settle();
}

// Typing as a keyboard would, also for characters without a key code.
void type_text(QWidget* field, const QString& text) {
    for (const QChar ch : text) {
        // Key code 0 with the character as the event's text, so characters that have no key code
        // still arrive.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

}  // namespace tovani::testing

// All test cases run through run_editor_tests.
int main(int argc, char** argv) { tovani::testing::run_editor_tests(argc, argv); }
