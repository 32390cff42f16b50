/*
 * Builds the card commands as QActions and keeps them in step with the document's selection.
 * make() ties each action to one run_ handler and lists it in all_; six of them are enabled only
 * while the selected brick has a parent. An application-wide event filter lets this window's text
 * entries keep the actions' keys, help excepted.
 */
#include "editor/views/edit_actions.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "editor/core/stage_order.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/views/block_help_window.h"
#include "editor/views/brick_clipboard.h"

namespace tovani {

namespace {

// Widgets whose keys edit text or a choice rather than the cards.
bool is_entry(const QObject* widget) {
    // qobject_cast also matches subclasses, so any line edit, text edit, spin box or combo box
    // counts as an entry.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

}  // namespace

EditActions::EditActions(Document& doc, QWidget* scope) : QObject(scope), doc_(doc), scope_(scope) {
    copy_ = make(QStringLiteral("复制"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &EditActions::run_copy);
    cut_ = make(QStringLiteral("剪切"), {QKeySequence(Qt::CTRL | Qt::Key_X)}, &EditActions::run_cut);
    paste_ = make(QStringLiteral("粘贴"), {QKeySequence(Qt::CTRL | Qt::Key_V)}, &EditActions::run_paste);
    duplicate_ = make(QStringLiteral("创建副本"), {QKeySequence(Qt::CTRL | Qt::Key_D)}, &EditActions::run_duplicate);
    remove_ = make(QStringLiteral("删除"), {QKeySequence(Qt::Key_Delete)}, &EditActions::run_remove);
    QAction* up = make(QStringLiteral("上移"), {QKeySequence(Qt::ALT | Qt::Key_Up)}, &EditActions::run_move_up);
    QAction* down = make(QStringLiteral("下移"), {QKeySequence(Qt::ALT | Qt::Key_Down)}, &EditActions::run_move_down);
    make(QStringLiteral("上一个积木"), {QKeySequence(Qt::Key_Up)}, &EditActions::run_previous);
    make(QStringLiteral("下一个积木"), {QKeySequence(Qt::Key_Down)}, &EditActions::run_next);
    make(QStringLiteral("外面的积木"), {QKeySequence(Qt::Key_Left)}, &EditActions::run_parent);
    make(QStringLiteral("里面的积木"), {QKeySequence(Qt::Key_Right)}, &EditActions::run_first_child);
    make(QStringLiteral("第一个积木"), {QKeySequence(Qt::CTRL | Qt::Key_Home)}, &EditActions::run_first);
    make(QStringLiteral("最后一个积木"), {QKeySequence(Qt::CTRL | Qt::Key_End)}, &EditActions::run_last);
    help_ = make(QStringLiteral("这是什么？"), {QKeySequence(Qt::SHIFT | Qt::Key_F1)}, &EditActions::run_help);
    // The separator is made outside make(), so it is not in all_ and the filter never looks at it;
    // it only divides help from the rest in the card menu.
    help_separator_ = new QAction(this);
    help_separator_->setSeparator(true);
    need_a_parent_ = {copy_, cut_, duplicate_, remove_, up, down};

    connect(&doc_, &Document::selectionChanged, this, &EditActions::update_enabled);
    connect(&doc_, &Document::treeChanged, this, &EditActions::update_enabled);
    update_enabled();
    // Filtering on qApp sees the ShortcutOverride of every widget in the application; eventFilter
    // then keeps only those in scope's window.
    qApp->installEventFilter(this);
}

QAction* EditActions::make(const QString& text, const QList<QKeySequence>& keys, void (EditActions::*run)()) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutVisibleInContextMenu(true);
    // The member-function pointer is called on this inside guarded(), so each action runs exactly
    // the handler it was made with.
    connect(action, &QAction::triggered, this, guarded([this, run](bool) { (this->*run)(); }));
    all_.push_back(action);
    return action;
}

QList<QAction*> EditActions::card_menu() const {
    // A selection without a parent gets only paste and help; copy, cut, duplicate and delete need
    // a brick that has a parent.
    if (!doc_.selected().parent) return {paste_, help_separator_, help_};
    return {copy_, cut_, paste_, duplicate_, remove_, help_separator_, help_};
}

void EditActions::update_enabled() {
    // The parent id tested as bool decides all six actions together, so copy, cut, duplicate,
    // delete, up and down switch on and off as one.
    const bool has_parent = static_cast<bool>(doc_.selected().parent);
    for (QAction* action : need_a_parent_) action->setEnabled(has_parent);
}

bool EditActions::eventFilter(QObject* watched, QEvent* event) {
    // An entry of this window keeps the keys it edits with: the shortcut
    // gives way and the key goes to the entry.
    if (event->type() == QEvent::ShortcutOverride && is_entry(watched)) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only entries in the same top-level window as scope hold back the shortcuts; entries of
        // other windows get the default handling.
        if (scope_ && widget->window() == scope_->window()) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* action : all_)
                if (action != help_ && action->shortcuts().contains(pressed)) {
                    // Accepting ShortcutOverride makes Qt deliver the key to the entry as an
                    // ordinary key press instead of firing the shortcut; help_ is skipped so
                    // Shift+F1 still fires from an entry.
                    event->accept();
                    return false;
                }
        }
    }
    return QObject::eventFilter(watched, event);
}

void EditActions::run_copy() { copy_brick(doc_.bricks(), doc_.selected()); }
void EditActions::run_cut() { cut_brick(doc_, doc_.selected_id()); }
void EditActions::run_paste() { paste_brick(doc_); }
void EditActions::run_duplicate() { doc_.duplicate(doc_.selected_id()); }
void EditActions::run_remove() { doc_.remove(doc_.selected_id()); }
void EditActions::run_move_up() { doc_.move(doc_.selected_id(), -1); }
void EditActions::run_move_down() { doc_.move(doc_.selected_id(), 1); }

void EditActions::run_previous() {
    if (const Brick* previous = previous_drawn(doc_.catalogue(), doc_.bricks(), doc_.selected()))
        doc_.select(previous->id);
}

void EditActions::run_next() {
    if (const Brick* next = next_drawn(doc_.catalogue(), doc_.bricks(), doc_.selected())) doc_.select(next->id);
}

// Unlike previous and next, the jumps to first and last emit walked so the view can bring the card
// into sight.
void EditActions::run_first() {
    doc_.select(doc_.root_id());
    Q_EMIT walked();
}

void EditActions::run_last() {
    // The last brick of the page, shown even inside folded cards.
    const BrickId last = last_drawn(doc_.catalogue(), doc_.bricks(), doc_.root(), Folds::Open).id;
    // Folds around the target are opened before it is selected, so the selected card is actually
    // drawn.
    doc_.open_folds_around(last);
    doc_.select(last);
    Q_EMIT walked();
}

void EditActions::run_help() {
    const Brick& selected = doc_.selected();
    show_block_help(doc_, selected.btype, &selected.props.map(), scope_);
}

void EditActions::run_parent() {
    // A parent id that tests false means there is nothing outside; the selection then stays where
    // it is.
    if (const BrickId parent = doc_.selected().parent) doc_.select(parent);
}

void EditActions::run_first_child() {
    // The card drawn next is the first child when it lies inside this brick.
    const Brick& selected = doc_.selected();
    // A next card with another parent means this brick shows no child, so the key does nothing.
    if (const Brick* next = next_drawn(doc_.catalogue(), doc_.bricks(), selected); next && next->parent == selected.id)
        doc_.select(next->id);
}

}  // namespace tovani
