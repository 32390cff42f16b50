#pragma once
// The commands that act on the selected card, as one set of actions: copy,
// cut, paste, duplicate, delete, move up and down, walking between the
// cards (to the first and the last with Ctrl+Home and Ctrl+End), and
// "这是什么？" (Shift+F1). The window takes them for their keys, the card menu
// shows them, and the selection decides which are enabled (the page itself
// is never copied, cut, duplicated, deleted or moved; pasting next to it is
// fine).
//
// In an entry, a drop-down list or the code pane the same keys edit text:
// there the entry keeps them and the actions do not fire. Shift+F1 edits nothing:
// it asks about the card from its entries too.

#include <QList>
#include <QObject>

class QAction;
class QWidget;

namespace tovani {

class Document;

class EditActions : public QObject {
    Q_OBJECT

public:
    // Keys reach the actions in the windows of `scope`'s window only.
    EditActions(Document& doc, QWidget* scope);

    QAction* copy() const { return copy_; }
    QAction* cut() const { return cut_; }
    QAction* paste() const { return paste_; }
    QAction* duplicate() const { return duplicate_; }
    QAction* remove() const { return remove_; }
    QAction* help() const { return help_; }

    // Every action, for the window's keys.
    QList<QAction*> all() const { return all_; }
    // What the card menu of the selected brick offers, in its order.
    QList<QAction*> card_menu() const;

Q_SIGNALS:
    // A key walked to a card (maybe the selected one): it should show.
    void walked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* make(const QString& text, const QList<QKeySequence>& keys, void (EditActions::*run)());
    void update_enabled();

    void run_copy();
    void run_cut();
    void run_paste();
    void run_duplicate();
    void run_remove();
    void run_move_up();
    void run_move_down();
    void run_previous();
    void run_next();
    void run_parent();
    void run_first_child();
    void run_first();
    void run_last();
    void run_help();

    Document& doc_;
    QWidget* scope_;
    QList<QAction*> all_;
    QAction* copy_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* duplicate_ = nullptr;
    QAction* remove_ = nullptr;
    QAction* help_ = nullptr;
    QAction* help_separator_ = nullptr;
    // Enabled with the selection, like the four above.
    QList<QAction*> need_a_parent_;
};

}  // namespace tovani
