#pragma once
// The stage: the whole tree as nested cards in a scrolling area. It draws
// from the document and follows its signals: a change in a slot updates the
// cards of that slot, a change of selection repaints two borders and brings
// the selected card into view, a changed property updates its one editor.
// Every edit goes back to the document.
//
// Only the cards in and near the viewport exist as widgets. In each slot
// frame the children that lie outside stand behind two gaps (StageGap) that
// keep their width and count but take no height; StageExtents knows every
// card's place without drawing it. So the stage widget stays small at any
// page size, the canvas keeps the place on the whole page and puts the
// widget where its cards belong, and scrolling draws what comes into reach.

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

class QTimer;

#include "editor/core/brick_store.h"
#include "editor/views/card_picture.h"
#include "editor/views/card_pool.h"
#include "editor/views/card_shapes.h"
#include "editor/views/stage_extents.h"
#include "editor/ui/latest_job.h"
#include "editor/views/stage_measurer.h"
#include "editor/views/stage_widgets.h"


namespace tovani {

class CardBuilder;
class CardDrag;
class CardTools;
class PropertyEditors;
class EditActions;
class CardFrame;
class SlotFrame;
class Dialogs;
class Document;
class StageCanvas;
class WheelRedirect;

class StageView : public QWidget, private CardGestures {
    Q_OBJECT

public:
    // `dialogs` asks for the files of the property buttons "选择文件…".
    StageView(Document& doc, Dialogs& dialogs, QWidget* parent);
    ~StageView() override;

    // Draws the cards again from the tree (after the catalogue changed).
    void refresh();
    // Scrolls so the selected card shows (its top, when it is taller than the view).
    void scroll_to_selected();
    // True while a large tree is measured on a thread (its places are estimates).
    bool measuring() const;

    StageCanvas* canvas() const { return canvas_; }
    Document& document() const { return doc_; }
    QWidget* stage() const { return stage_; }
    // The card of `brick`, or null when it is not drawn (far from the viewport).
    CardFrame* card_of(BrickId brick) const;
    // The card of `brick`, scrolled into view and drawn first if need be.
    CardFrame* reveal(BrickId brick);
    // The editor of property `key` on the card of `brick`, or null when the card is not drawn.
    QWidget* editor_of(BrickId brick, const std::string& key) const;
    // Where the card of `brick` lies on the page, drawn or not.
    struct CardPlace {
        qint64 top = 0;
        int width = 0;
        qint64 height = 0;
    };
    CardPlace card_place(BrickId brick);

    // Opens the add menu of `slot_name` of `brick` at the add button of
    // `widget` (its slot frame), or under `widget` itself.
    void show_add_menu(QWidget* widget, BrickId brick, const std::string& slot_name,
                       const std::vector<std::string>& allowed);

    // Bricks in the order their cards are drawn, for keyboard selection.
    std::vector<BrickId> stage_order() const;

    // The card menu (复制, 剪切, 粘贴, 创建副本, 删除; the page only 粘贴) at
    // `global`; it selects the brick first, so a paste lands next to it.
    void show_card_menu(BrickId brick, const QPoint& global) override;
    // A picture of the card of `brick` with everything in it, at the stage's
    // zoom; refused (with why) when it would be too large.
    CardPicture picture(BrickId brick);
    // "复制为图片" and "存为图片…" for `brick`.
    void copy_picture(BrickId brick);
    void save_picture(BrickId brick);
    // The drag of a card, while one is under way.
    CardDrag* card_drag() const { return drag_; }
    // The commands on the selected card, for the window's keys and the card menu.
    EditActions* edit_actions() const { return actions_; }
    // The property rows of the cards and their colour picker.
    PropertyEditors* property_editors() const { return property_editors_; }
    // Folding, notes and switching off, for the window's keys and the card menu.
    CardTools* card_tools() const { return tools_; }
    // Shows the note of `brick` under its head, an empty one if it has none,
    // with the keys in it; an empty note that is left goes again.
    void open_note(BrickId brick);

Q_SIGNALS:
    // A short note for the hint ("图片已复制").
    void noted(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CardGestures: the drag of a card.
    void drag_begin(BrickId brick, const QPoint& press, QWidget* source) override;
    void drag_motion(const QPoint& global) override;
    void drag_end(const QPoint& global) override;
    bool dragging() const override;

    // Draws the cards of the tree anew (a new tree); the kinds of card
    // measured so far keep their shapes.
    void draw_anew();
    // The card of `brick` with its slot frames empty, known to the stage with
    // its slot frames and editors; `realise` fills the slots.
    CardFrame* draw_card(QWidget* parent, const Brick& brick, int depth);
    void bind_wheel(QWidget* widget);

    void on_tree_changed(BrickId parent, const std::string& slot);
    // A tree of more bricks than this is measured on a thread, its top here.
    static constexpr std::size_t MEASURED_HERE = 20'000;
    void start_measure();
    void on_measured(StageMeasures result);
    // Brings the drawn cards in line with the tree and the viewport: cards
    // that come into view are drawn, cards that leave the reach around it
    // go, the rest stay. The cards in reach but out of view follow a moment
    // later (`fill_timer_`), so an edit or a scroll pays only for what shows.
    void realise();
    // A stretch of the page, in its pixels.
    struct Window {
        qint64 from;
        qint64 to;
    };
    void realise_card(CardFrame* card, qint64 top, const Window& need, const Window& keep);
    // Brings one slot frame in line with children [first, last) of its slot.
    void realise_slot(SlotFrame* frame, const Brick& parent, const BrickIds* children, const SlotRun& run,
                      std::size_t first, std::size_t last);
    void on_selection_changed(BrickId from, BrickId to);
    void on_property_changed(BrickId brick, const QString& key);
    // Draws the card of `brick` again at the next realise (its parts changed).
    void redraw_card(BrickId brick);
    void on_fold_changed(const std::vector<BrickId>& bricks);
    void on_comment_changed(BrickId brick);
    void close_empty_note();

    Document& doc_;
    Dialogs& dialogs_;
    StageCanvas* canvas_ = nullptr;
    QWidget* stage_ = nullptr;
    WheelRedirect* wheel_ = nullptr;
    CardDrag* drag_ = nullptr;
    EditActions* actions_ = nullptr;
    PropertyEditors* property_editors_ = nullptr;
    CardTools* tools_ = nullptr;
    // A card whose note is being added: it shows the entry before the note exists.
    BrickId note_open_;
    QPointer<QWidget> note_entry_;  // its entry, while it is empty
    std::unique_ptr<CardBuilder> builder_;
    std::unique_ptr<CardShapes> shapes_;
    std::unique_ptr<CardPool> pool_;
    StageExtents extents_;
    std::unique_ptr<LatestJob<StageMeasures>> measurer_;
    int measure_passes_ = 0;
    // The slots that changed while the thread measured, to measure again here.
    std::vector<BrickId> changed_while_measured_;
    // The shapes the measures from the thread point into.
    std::shared_ptr<const CardShapes::Known> measured_shapes_;
    bool realising_ = false;
    bool keep_place_ = false;  // a brick was just taken: its selected parent is not scrolled to
    bool realise_again_ = false;
    bool filling_ = false;   // this pass draws the whole reach
    bool fill_due_ = false;  // cards in reach are not drawn yet
    QTimer* fill_timer_ = nullptr;
    // Page pixels that the drawn gaps before the reach stand for: the stage
    // widget's top lies that far down the page.
    qint64 hidden_above_ = 0;
    // Hidden holder of the resting cards.
    QWidget* resting_holder_ = nullptr;
};

}  // namespace tovani
