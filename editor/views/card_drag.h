#pragma once
// Dragging a card to another place on the stage, or a new block from the
// palette onto it. While the pointer moves, an overlay over the stage marks
// where the brick would land: a line between two cards, or a whole empty
// slot. Only slots that accept the brick's category and lie outside its own
// subtree are offered; among the
// nested slots under the pointer the innermost one where the brick is at
// home (a list item in a list, …) wins, else the innermost that accepts it.
// When the innermost slot under the pointer refuses the brick, nothing is
// offered (no slot around it either) and a tooltip says why; a release there
// changes nothing and reports the refusal. Near the top or bottom edge the
// stage scrolls. Esc ends the drag with no change, and so does a release of
// a card where nothing is marked; a new block released there (the stage's
// background, the palette) goes where smart placement puts it. No card is
// redrawn while the drag lasts.

#include <cstddef>
#include <optional>
#include <string>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "editor/core/brick.h"

class QWidget;

namespace tovani {

class Document;
class DropMark;
class SlotFrame;
class StageCanvas;

class CardDrag : public QObject {
    Q_OBJECT

public:
    // `stage` is the widget of the cards inside `canvas`.
    CardDrag(Document& doc, StageCanvas* canvas, QWidget* stage, QObject* parent);
    ~CardDrag() override;

    // Where the dragged brick would land.
    struct Target {
        QPointer<SlotFrame> frame;
        BrickId parent;
        std::string slot;
        std::size_t gap = 0;  // 0 before the first card, the count after the last
    };

    // `source` (the pressed title) hands on the pointer's motion and release;
    // should its card leave the stage while the drag lasts (scrolled far
    // away), the drag follows the pointer by itself.
    void begin(BrickId brick, const QPoint& global, QWidget* source);
    // The same for a new block of `btype`, pressed on its palette label `source`.
    void begin_new(const std::string& btype, const QPoint& global, QWidget* source);
    void motion(const QPoint& global);
    // Moves the brick to the marked place, if any; a new block goes there,
    // or by smart placement when no slot is under the pointer.
    void finish(const QPoint& global);
    void cancel();
    bool active() const { return static_cast<bool>(brick_) || !new_type_.empty(); }
    // The pressed title that started the drag.
    QWidget* source() const { return source_; }
    const std::optional<Target>& target() const { return target_; }
    // Why the slot under the pointer refuses the brick; empty when it does not.
    const QString& refusal() const { return refusal_; }
    // The mark over the stage, shown while a place is marked.
    QWidget* mark() const;
    // Where the mark is drawn, in the stage's coordinates: a line 3 px high, or a slot's area.
    QRect mark_rect() const;

Q_SIGNALS:
    // The drag is over: dropped, cancelled or refused.
    void ended();
    // The brick was let go over a slot that refuses it, for `why`.
    void refused(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The place under `global`; `refusal` says why there is none when a slot refuses.
    std::optional<Target> target_at(const QPoint& global, QString& refusal) const;
    void start(const QPoint& global, QWidget* source);
    void aim(const QPoint& global);
    void show_target();
    void scroll_near_edge();
    void end();

    Document& doc_;
    StageCanvas* canvas_;
    QWidget* stage_;
    DropMark* mark_;
    BrickId brick_;
    std::string new_type_;  // a block from the palette, not yet on the page
    QPointer<QWidget> source_;
    QPoint last_global_;
    std::optional<Target> target_;
    QString refusal_;
    QTimer scroll_timer_;
};

}  // namespace tovani
