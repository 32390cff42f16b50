#include "editor/views/prop_entry.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolTip>

#include "editor/ui/callback_guard.h"

namespace tovani {

namespace {

// What an entry shows of a value too long for it.
constexpr int SHOWN_OF_LONG_VALUE = 1000;

QString count_text(qsizetype n) { return QLocale(QLocale::Chinese).toString(n); }

QString long_value_note(qsizetype size) {
    return QStringLiteral("这段文字有 %1 个字符，一格最多放 %2 个，这里只显示开头，不能修改。")
        .arg(count_text(size), count_text(MAX_ENTRY_CHARS));
}

QString paste_cut_note(qsizetype dropped) {
    return QStringLiteral("粘贴的文字太长：一格最多放 %1 个字符，后面的 %2 个字符没有粘贴进来。")
        .arg(count_text(MAX_ENTRY_CHARS), count_text(dropped));
}

}  // namespace

PropEntry::PropEntry(const QString& text, QWidget* parent, std::function<void(const QString&)> on_key_release,
                     std::function<void()> on_burst_end)
    : QLineEdit(parent), on_key_release_(std::move(on_key_release)), on_burst_end_(std::move(on_burst_end)) {
    // A line edit keeps 32767 characters by default; a pasted picture address
    // (data:…) is longer, and cutting it would store a broken value.
    setMaxLength(MAX_ENTRY_CHARS);
    set_value(text);
}

void PropEntry::show_value(const QString& text) {
    if (!stand_in_ &&
        (too_long_ ? text.size() == long_size_ && text.startsWith(this->text()) : this->text() == text))
        return;
    set_value(text);
}

void PropEntry::show_stand_in(const QString& label, const QString& tip) {
    if (stand_in_ && text() == label) return;
    stand_in_ = true;
    too_long_ = false;
    setReadOnly(false);
    setToolTip(tip);
    set_greyed(true);
    setText(label);
    setCursorPosition(0);
}

void PropEntry::leave_stand_in() {
    stand_in_ = false;
    setToolTip(QString());
    set_greyed(false);
    // Also forgets the entry's own undo steps, which would bring the label back.
    setText(QString());
}

void PropEntry::set_greyed(bool greyed) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, greyed ? QColor(0x88, 0x88, 0x88) : QApplication::palette(this).color(QPalette::Text));
    setPalette(colours);
    QFont shape = font();
    shape.setItalic(greyed);
    setFont(shape);
}

void PropEntry::set_value(const QString& text) {
    if (stand_in_) {
        stand_in_ = false;
        set_greyed(false);
    }
    too_long_ = text.size() > MAX_ENTRY_CHARS;
    long_size_ = text.size();
    setReadOnly(too_long_);
    setToolTip(too_long_ ? long_value_note(text.size()) : QString());
    setText(too_long_ ? text.left(SHOWN_OF_LONG_VALUE) : text);
    setCursorPosition(0);  // a long address shows its beginning
}

namespace {

// Whether the key changes an entry's text (not moving, selecting or copying).
bool edits_text(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString typed = event->text();
    return !typed.isEmpty() && typed.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

void PropEntry::keyPressEvent(QKeyEvent* event) {
    if (stand_in_) {
        // Cutting would take a piece of the label, not of the value.
        if (event->matches(QKeySequence::Cut)) return;
        if (edits_text(event)) leave_stand_in();
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) return paste_within_limit();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Typing ends (the focus leaving ends the burst) and the keys go back
        // to the stage, where they act on the selected card.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (up->focusPolicy() & Qt::ClickFocus) return up->setFocus(Qt::OtherFocusReason);
        return clearFocus();
    }
    QLineEdit::keyPressEvent(event);
}

void PropEntry::paste_within_limit() {
    const QString pasted = QGuiApplication::clipboard()->text();
    const qsizetype room = MAX_ENTRY_CHARS - (text().size() - selectedText().size());
    if (pasted.size() <= room) return paste();
    insert(pasted.left(std::max<qsizetype>(room, 0)));
    const QString note = paste_cut_note(pasted.size() - std::max<qsizetype>(room, 0));
    setToolTip(note);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
}

bool PropEntry::event(QEvent* event) {
    // With nothing of its own left to undo, the entry lets Ctrl+Z through to
    // the window's undo.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !isRedoAvailable()) ||
            (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) && !isRedoAvailable())) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void PropEntry::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (too_long_ || stand_in_) return;  // only its beginning, or a label, is here
    run_guarded([&] { on_key_release_(this->text()); });
}

void PropEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    run_guarded(on_burst_end_);
}

void PropEntry::inputMethodEvent(QInputMethodEvent* event) {
    if (stand_in_ && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) leave_stand_in();
    QLineEdit::inputMethodEvent(event);
}

void PropEntry::contextMenuEvent(QContextMenuEvent* event) {
    // The menu's cut, paste and delete would work on the label.
    if (stand_in_) return event->accept();
    QLineEdit::contextMenuEvent(event);
}

void PropEntry::dropEvent(QDropEvent* event) {
    if (stand_in_) leave_stand_in();
    QLineEdit::dropEvent(event);
}

}  // namespace tovani
