#pragma once
// Tells assistive technology what the document did to the stage: the
// selection that moved (and the focus with it, while the stage has the
// keys), a tree that changed, a colour or a card's main text that changed.
// Costs nothing while no screen reader listens.

#include <QObject>

#include "editor/core/brick_id.h"

namespace tovani {

class Document;
class StageView;

class StageAnnouncer : public QObject {
    Q_OBJECT
public:
    // Follows `doc` after the stage has: the cards it tells of are drawn.
    StageAnnouncer(Document& doc, StageView& stage);

private:
    void on_selection_changed(BrickId from, BrickId to);
    void on_tree_changed();
    void on_property_changed(BrickId brick, const QString& key);

    Document& doc_;
    StageView& stage_;
};

}  // namespace tovani
