/*
 * Turns document signals into accessibility events for the stage's cards and editors, so a screen
 * reader hears of selection, reordering and renamed cards. Each handler returns at once when no
 * assistive tool is active. Widgets are looked up through the stage view by brick id, and a brick
 * without a card or editor is passed over.
 */
#include "editor/views/stage_announcer.h"

#include <QAccessible>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/views/accessible_names.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

StageAnnouncer::StageAnnouncer(Document& doc, StageView& stage) : QObject(&stage), doc_(doc), stage_(stage) {
    connect(&doc_, &Document::selectionChanged, this, &StageAnnouncer::on_selection_changed);
    connect(&doc_, &Document::treeChanged, this, &StageAnnouncer::on_tree_changed);
    connect(&doc_, &Document::propertyChanged, this, &StageAnnouncer::on_property_changed);
}

void StageAnnouncer::on_selection_changed(BrickId from, BrickId to) {
    if (!QAccessible::isActive()) return;
    // One state with only the selected flag set serves both change events, first on the card left
    // behind and then on the card chosen.
    QAccessible::State selected;
    selected.selected = true;
    if (CardFrame* card = stage_.card_of(from)) {
        QAccessibleStateChangeEvent left(card, selected);
        QAccessible::updateAccessibility(&left);
    }
    CardFrame* card = stage_.card_of(to);
    if (!card) return;
    QAccessibleStateChangeEvent came(card, selected);
    QAccessible::updateAccessibility(&came);
    QAccessibleEvent selection(card, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // With the keys on the stage the selected card is where the user is.
    if (stage_.canvas()->hasFocus()) {
        QAccessibleEvent focus(card, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void StageAnnouncer::on_tree_changed() {
    if (!QAccessible::isActive()) return;
    // Any tree change, whatever slot it touched, is announced as one reorder of the whole canvas
    // rather than card by card.
    QAccessibleEvent reorder(stage_.canvas(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void StageAnnouncer::on_property_changed(BrickId brick, const QString& key) {
    if (!QAccessible::isActive()) return;
    // A brick no longer in the page has nothing to announce.
    const Brick* changed = doc_.in_page(brick);
    if (!changed) return;
    const std::string name = key.toStdString();
    // An entry or a list tells of its own new value; a swatch is painted.
    if (auto* swatch = qobject_cast<ColourSwatch*>(stage_.editor_of(brick, name))) {
        QAccessibleValueChangeEvent value(swatch, colour_name(swatch->colour().name(QColor::HexRgb)));
        QAccessible::updateAccessibility(&value);
    }
    const BlockDef* def = doc_.catalogue().find(changed->btype);
    // Only a change to the key that main_text_key picks for the type announces a new card name; a
    // type missing from the catalogue picks none.
    const std::string* named_by = def ? main_text_key(*def) : nullptr;
    if (named_by && *named_by == name)
        if (CardFrame* card = stage_.card_of(brick)) {
            QAccessibleEvent renamed(card, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
}

}  // namespace tovani
