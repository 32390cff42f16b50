#pragma once
// The stage: the whole tree as nested cards in a scrolling area. It draws
// from the document and follows its signals: a change of structure draws
// the cards again, a change of selection repaints two borders and brings
// the selected card into view, a changed property updates its one editor.
// Every edit goes back to the document.

#include <string>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include "editor/core/brick.h"
#include "editor/views/stage_widgets.h"

class QScrollArea;

namespace tovani {

class CardDrag;
class CardFrame;
class SlotFrame;
class Document;
class WheelRedirect;

class StageView : public QWidget, private CardGestures {
    Q_OBJECT

public:
    StageView(Document& doc, QWidget* parent);

    // Draws every card again from the tree.
    void refresh();
    // Scrolls so the selected card shows (its top, when it is taller than the view).
    void scroll_to_selected();

    QScrollArea* canvas() const { return canvas_; }
    QWidget* stage() const { return stage_; }
    // The card of `brick`, or null when it is not drawn.
    CardFrame* card_of(const Brick* brick) const;

    // Opens the add menu of `slot_name` of `brick` by `widget` (its slot frame).
    void show_add_menu(QWidget* widget, Brick& brick, const std::string& slot_name,
                       const std::vector<std::string>& allowed);

    // Opens the colour picker of property `key` of `brick`.
    void pick_color(Brick& brick, const std::string& key);

    // Bricks in the order their cards are drawn, for keyboard selection.
    std::vector<Brick*> stage_order() const;

    // The card menu (复制, 剪切, 粘贴, 创建副本, 删除; the page only 粘贴) at
    // `global`; it selects the brick first, so a paste lands next to it.
    void show_card_menu(Brick& brick, const QPoint& global) override;
    // The drag of a card, while one is under way.
    CardDrag* card_drag() const { return drag_; }

private:
    // CardGestures: the drag of a card.
    void drag_begin(Brick& brick, const QPoint& press) override;
    void drag_motion(const QPoint& global) override;
    void drag_end(const QPoint& global) override;
    bool dragging() const override;

    void render_brick(QWidget* parent, Brick& brick, int depth);
    void render_unknown_brick(QWidget* parent, Brick& brick, int depth);
    void render_slot(QWidget* parent, Brick& brick, const std::string& slot_name, const std::string& slot_label,
                     const std::vector<std::string>& allowed);
    void render_prop(QWidget* parent, Brick& brick, const std::string& key, const std::string& label,
                     const std::string& kind);
    void bind_wheel(QWidget* widget);

    void on_tree_changed(Brick* parent, const std::string& slot);
    // Brings the cards of one slot in line with the slot: cards of bricks
    // that left go, new bricks get cards, the rest keep theirs and move.
    void update_slot(Brick& parent, const std::string& slot);
    // Drops a card and the cards inside it from the maps.
    void forget(CardFrame* card);
    // Deletes the cards that left a slot for a place that is not drawn.
    void drop_parked();
    void on_selection_changed(Brick* from, Brick* to);
    void on_property_changed(Brick* brick, const QString& key);

    Document& doc_;
    QScrollArea* canvas_ = nullptr;
    QWidget* stage_ = nullptr;
    WheelRedirect* wheel_ = nullptr;
    CardDrag* drag_ = nullptr;
    // Cards whose brick moved to another slot, between the two slots' updates.
    std::unordered_map<const Brick*, CardFrame*> parked_;
    std::unordered_map<const Brick*, CardFrame*> cards_;
    QHash<QPair<const Brick*, QString>, QPointer<QWidget>> slot_frames_;
    // The editor of each drawn property, to show a value the history put back.
    QHash<QPair<const Brick*, QString>, QPointer<QWidget>> editors_;
};

}  // namespace tovani
