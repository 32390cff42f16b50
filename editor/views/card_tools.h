#pragma once
// The card menu's tools for what a card shows and whether it counts:
// "折叠"/"展开", "添加注释", "停用积木"/"启用积木" (Ctrl+/) on the selected
// card, and "全部折叠"/"全部展开" on the page's card. Each acts on the
// selection, like the edit actions; the texts follow the selected card.

#include <QList>
#include <QObject>

#include "editor/core/brick_id.h"

class QAction;

namespace tovani {

class Document;

class CardTools : public QObject {
    Q_OBJECT

public:
    CardTools(Document& doc, QObject* parent);

    QAction* fold() const { return fold_; }
    QAction* note() const { return note_; }
    QAction* switch_off() const { return switch_off_; }
    QAction* fold_all() const { return fold_all_; }
    QAction* unfold_all() const { return unfold_all_; }

    // Every action, for the window's keys.
    QList<QAction*> all() const;
    // What the card menu of the selected brick adds, in its order.
    QList<QAction*> card_menu() const;

Q_SIGNALS:
    // "添加注释": the stage opens the note of `brick` for typing.
    void noteWanted(tovani::BrickId brick);

private:
    void update_texts();

    Document& doc_;
    QAction* fold_ = nullptr;
    QAction* note_ = nullptr;
    QAction* switch_off_ = nullptr;
    QAction* fold_all_ = nullptr;
    QAction* unfold_all_ = nullptr;
};

}  // namespace tovani
