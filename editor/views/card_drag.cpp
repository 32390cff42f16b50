#include "editor/views/card_drag.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLayout>
#include <QPainter>
#include <QToolTip>

#include "editor/core/brick_moves.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {
const QColor MARK_BLUE(0x29, 0x80, 0xB9);
constexpr int EDGE = 36;         // pixels at the top and bottom that scroll
constexpr int SCROLL_TICK = 30;  // milliseconds between scroll steps
}  // namespace

// The overlay over the stage's viewport: paints the mark, lets every mouse
// event through.
class DropMark : public QWidget {
public:
    DropMark(QWidget* viewport, QWidget* stage) : QWidget(viewport), stage_(stage) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // `rect` in the stage's coordinates; a line when `line`, else a slot's area.
    void set_mark(const QRect& rect, bool line) {
        rect_ = rect;
        line_ = line;
        setGeometry(parentWidget()->rect());
        raise();
        show();
        update();
    }
    bool line() const { return line_; }
    QRect marked() const { return rect_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect r = rect_.translated(stage_->pos());
        if (line_) {
            painter.fillRect(r, MARK_BLUE);
            // Short ticks at the ends make the line read as "between".
            painter.fillRect(QRect(r.left(), r.center().y() - 4, 3, 9), MARK_BLUE);
            painter.fillRect(QRect(r.right() - 2, r.center().y() - 4, 3, 9), MARK_BLUE);
        } else {
            QColor wash = MARK_BLUE;
            wash.setAlpha(50);
            painter.fillRect(r, wash);
            painter.setPen(QPen(MARK_BLUE, 2));
            painter.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }

private:
    QWidget* stage_;
    QRect rect_;
    bool line_ = false;
};

CardDrag::CardDrag(Document& doc, StageCanvas* canvas, QWidget* stage, QObject* parent)
    : QObject(parent), doc_(doc), canvas_(canvas), stage_(stage), mark_(new DropMark(canvas->viewport(), stage)) {
    scroll_timer_.setInterval(SCROLL_TICK);
    connect(&scroll_timer_, &QTimer::timeout, this, [this] { run_guarded([this] { scroll_near_edge(); }); });
    // Scrolled (at the edge or by the wheel): the cards moved under the pointer.
    connect(canvas_, &StageCanvas::offsetChanged, this, guarded([this](qint64) {
                if (active()) aim(last_global_);
            }));
}

CardDrag::~CardDrag() {
    if (active()) end();
}

QWidget* CardDrag::mark() const { return mark_; }

QRect CardDrag::mark_rect() const { return mark_->marked(); }

void CardDrag::begin(BrickId brick, const QPoint& global, QWidget* source) {
    const Brick* b = doc_.in_page(brick);
    if (active() || !b || !b->parent) return;
    brick_ = brick;
    start(global, source);
}

void CardDrag::begin_new(const std::string& btype, const QPoint& global, QWidget* source) {
    if (active() || btype.empty() || btype == "page" || !doc_.catalogue().find(btype)) return;
    new_type_ = btype;
    start(global, source);
}

void CardDrag::start(const QPoint& global, QWidget* source) {
    source_ = source;
    last_global_ = global;
    target_.reset();
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    scroll_timer_.start();
}

void CardDrag::motion(const QPoint& global) {
    if (!active()) return;
    last_global_ = global;
    aim(global);
}

void CardDrag::aim(const QPoint& global) {
    QString refusal;
    target_ = target_at(global, refusal);
    const bool refusal_changed = refusal != refusal_;
    refusal_ = refusal;
    show_target();
    if (!refusal_changed) return;
    if (refusal_.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(global, refusal_, canvas_->viewport());
}

void CardDrag::finish(const QPoint& global) {
    if (!active()) return;
    QString refusal;
    const std::optional<Target> target = target_at(global, refusal);
    const BrickId brick = brick_;
    const std::string new_type = new_type_;
    // The drag is over before the move, so a failure there leaves no mark.
    end();
    if (!refusal.isEmpty()) {
        Q_EMIT refused(refusal);
        return;
    }
    if (!new_type.empty()) {
        if (target) doc_.add_to_slot(target->parent, target->slot, new_type, target->gap);
        else doc_.add_to_selected(new_type);
        return;
    }
    if (!target || !target->frame) return;
    doc_.move_to(brick, target->parent, target->slot, target->gap);
}

void CardDrag::cancel() {
    if (active()) end();
}

void CardDrag::end() {
    brick_ = {};
    new_type_.clear();
    source_.clear();
    target_.reset();
    if (!refusal_.isEmpty()) QToolTip::hideText();
    refusal_.clear();
    scroll_timer_.stop();
    mark_->hide();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    Q_EMIT ended();
}

bool CardDrag::eventFilter(QObject* watched, QEvent* event) {
    if (!active()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // The pressed title is gone with its card: the pointer now goes to
    // whatever lies under it, and the drag takes it from there.
    const bool orphaned = !source_ || !source_->isVisible();
    if (orphaned && watched->isWidgetType()) {
        if (event->type() == QEvent::MouseMove) {
            motion(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            finish(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// What a slot frame shows from top to bottom: cards, and gaps that stand
// for children whose cards are not drawn; each with its first child's index.
struct SlotItem {
    QWidget* widget;
    std::size_t first;
    std::size_t bricks;
};

std::vector<SlotItem> slot_items(SlotFrame* frame) {
    std::vector<SlotItem> items;
    QLayout* layout = frame->layout();
    std::size_t index = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (!w || w->isHidden()) continue;
        const auto* gap = qobject_cast<StageGap*>(w);
        const std::size_t bricks = gap ? gap->bricks() : 1;
        items.push_back({w, index, bricks});
        index += bricks;
    }
    return items;
}

}  // namespace

std::optional<CardDrag::Target> CardDrag::target_at(const QPoint& global, QString& refusal) const {
    // A card on the page, or a new block of a type.
    const Brick* brick = brick_ ? doc_.in_page(brick_) : nullptr;
    if (brick_ && !brick) return std::nullopt;
    const std::string_view btype = brick ? std::string_view(brick->btype) : std::string_view(new_type_);
    QWidget* viewport = canvas_->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(global))) return std::nullopt;
    const QPoint at = stage_->mapFromGlobal(global);
    QWidget* hit = stage_->childAt(at);

    std::optional<Target> accepting;
    bool innermost = true;
    for (QWidget* w = hit; w && w != stage_; w = w->parentWidget()) {
        // Over its own card nothing is offered: the brick cannot go inside
        // itself, and a place around it would be no move at all.
        if (auto* card = qobject_cast<CardFrame*>(w); brick && card && card->brick() == brick_) return std::nullopt;
        auto* frame = qobject_cast<SlotFrame*>(w);
        const Brick* slot_brick = frame ? doc_.in_page(frame->brick()) : nullptr;
        if (!slot_brick) continue;
        const bool under_pointer = std::exchange(innermost, false);
        const auto why = brick ? landing_refusal(doc_.catalogue(), doc_.bricks(), *brick, *slot_brick, frame->slot_name())
                               : holding_refusal(doc_.catalogue(), btype, *slot_brick, frame->slot_name());
        if (why) {
            // The slot the user aims at says no: a slot around it is no answer.
            if (under_pointer) {
                refusal = QString::fromStdString(*why);
                return std::nullopt;
            }
            continue;
        }
        // The gap: after every card whose middle lies above the pointer.
        const int y = frame->mapFrom(stage_, at).y();
        std::size_t gap = 0;
        for (const SlotItem& item : slot_items(frame))
            if (item.widget->geometry().center().y() < y) gap = item.first + item.bricks;
        Target target{frame, frame->brick(), frame->slot_name(), gap};
        if (well_placed(btype, slot_brick->btype)) return target;
        if (!accepting) accepting = std::move(target);
    }
    return accepting;
}

void CardDrag::show_target() {
    if (!target_ || !target_->frame) {
        mark_->hide();
        // A new block let go outside every slot still goes by smart placement.
        const bool placed_anyway = !new_type_.empty() && refusal_.isEmpty();
        QApplication::changeOverrideCursor(placed_anyway ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
        return;
    }
    QApplication::changeOverrideCursor(Qt::ClosedHandCursor);
    SlotFrame* frame = target_->frame;
    const std::vector<SlotItem> items = slot_items(frame);
    const QRect area = frame->frame_rect().adjusted(6, 0, -6, 0);
    if (items.empty()) {
        const QRect slot = frame->frame_rect();
        mark_->set_mark(QRect(frame->mapTo(stage_, slot.topLeft()), slot.size()), false);
        return;
    }
    // The line goes above the card that starts at the gap, or below the last.
    int y = items.back().widget->geometry().bottom() + 1;
    for (const SlotItem& item : items)
        if (item.first >= target_->gap) {
            y = item.widget->geometry().top();
            break;
        }
    const QPoint left = frame->mapTo(stage_, QPoint(area.left(), y));
    mark_->set_mark(QRect(left.x(), left.y() - 1, area.width(), 3), true);
}

void CardDrag::scroll_near_edge() {
    if (!active()) return;
    QWidget* viewport = canvas_->viewport();
    const int y = viewport->mapFromGlobal(last_global_).y();
    const int x = viewport->mapFromGlobal(last_global_).x();
    if (x < 0 || x >= viewport->width()) return;
    int step = 0;
    if (y < EDGE) step = -(EDGE - y) / 2 - 4;
    else if (y >= viewport->height() - EDGE) step = (y - (viewport->height() - EDGE)) / 2 + 4;
    if (!step) return;
    canvas_->set_offset(canvas_->offset() + std::clamp(step, -40, 40));
}

}  // namespace tovani
