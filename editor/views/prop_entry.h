#pragma once
// The entry of a text property on a card.

#include <functional>

#include <QLineEdit>
#include <QString>

namespace tovani {

// An entry that reports every key release (arrows and Shift included) and
// the end of a burst of typing (the focus leaves). Ctrl+Z and its redo
// partners undo the entry's own typing while it has any; after that they
// reach the window and undo the page's edits.
//
// An entry holds at most MAX_ENTRY_CHARS characters: laying out more would
// hold the interface for seconds. A paste beyond it is cut, with a note that
// says so; a longer value from a project is shown by its beginning, read
// only, and never written back.
//
// A value that is better named than shown (a picture kept in the project, a
// data: address of megabytes) shows a stand-in label instead, greyed. The
// label is never stored: typing, a paste or a deletion replaces the whole
// value, as in a field whose text is all selected.
inline constexpr int MAX_ENTRY_CHARS = 1'000'000;

class PropEntry : public QLineEdit {
    Q_OBJECT
public:
    PropEntry(const QString& text, QWidget* parent, std::function<void(const QString&)> on_key_release,
              std::function<void()> on_burst_end);
    // Shows a value that was put back from outside, unless it is shown already.
    void show_value(const QString& text);
    // Shows `label` in place of the value, with `tip` as the tooltip.
    void show_stand_in(const QString& label, const QString& tip);
    // Whether the value is too long to edit here (only its beginning is shown).
    bool too_long() const { return too_long_; }
    // Whether a stand-in label is shown in place of the value.
    bool stand_in() const { return stand_in_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void set_value(const QString& text);
    void paste_within_limit();
    // The label goes and the entry is empty, ready for the new value.
    void leave_stand_in();
    void set_greyed(bool greyed);

    std::function<void(const QString&)> on_key_release_;
    std::function<void()> on_burst_end_;
    bool too_long_ = false;
    qsizetype long_size_ = 0;
    bool stand_in_ = false;
};

}  // namespace tovani
