#include "editor/views/card_drag.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "editor/core/brick_moves.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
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

CardDrag::CardDrag(Document& doc, QScrollArea* canvas, QWidget* stage, QObject* parent)
    : QObject(parent), doc_(doc), canvas_(canvas), stage_(stage), mark_(new DropMark(canvas->viewport(), stage)) {
    scroll_timer_.setInterval(SCROLL_TICK);
    connect(&scroll_timer_, &QTimer::timeout, this, [this] { run_guarded([this] { scroll_near_edge(); }); });
    // Scrolled (at the edge or by the wheel): the cards moved under the pointer.
    connect(canvas_->verticalScrollBar(), &QScrollBar::valueChanged, this, guarded([this](int) {
                if (!active()) return;
                target_ = target_at(last_global_);
                show_target();
            }));
}

CardDrag::~CardDrag() {
    if (active()) end();
}

QWidget* CardDrag::mark() const { return mark_; }

void CardDrag::begin(Brick& brick, const QPoint& global) {
    if (!brick.parent || !doc_.tree().contains(brick)) return;
    brick_ = brick.shared_from_this();
    last_global_ = global;
    target_.reset();
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    scroll_timer_.start();
}

void CardDrag::motion(const QPoint& global) {
    if (!active()) return;
    last_global_ = global;
    target_ = target_at(global);
    show_target();
}

void CardDrag::finish(const QPoint& global) {
    if (!active()) return;
    const std::optional<Target> target = target_at(global);
    const BrickPtr brick = brick_;
    // The drag is over before the move, so a failure there leaves no mark.
    end();
    if (!target || !target->frame) return;
    doc_.move_to(*brick, *target->parent, target->slot, target->gap);
}

void CardDrag::cancel() {
    if (active()) end();
}

void CardDrag::end() {
    brick_.reset();
    target_.reset();
    scroll_timer_.stop();
    mark_->hide();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool CardDrag::eventFilter(QObject* watched, QEvent* event) {
    if (active() && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<CardDrag::Target> CardDrag::target_at(const QPoint& global) const {
    if (!brick_ || !doc_.tree().contains(*brick_)) return std::nullopt;
    QWidget* viewport = canvas_->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(global))) return std::nullopt;
    const QPoint at = stage_->mapFromGlobal(global);
    QWidget* hit = stage_->childAt(at);

    std::optional<Target> accepting;
    for (QWidget* w = hit; w && w != stage_; w = w->parentWidget()) {
        // Over its own card nothing is offered: the brick cannot go inside
        // itself, and a place around it would be no move at all.
        if (auto* card = qobject_cast<CardFrame*>(w); card && card->brick() == brick_.get()) return std::nullopt;
        auto* frame = qobject_cast<SlotFrame*>(w);
        if (!frame || !frame->brick() || !may_land(*brick_, *frame->brick(), frame->slot_name())) continue;
        // The gap: after every card whose middle lies above the pointer.
        const int y = frame->mapFrom(stage_, at).y();
        std::size_t gap = 0;
        QLayout* layout = frame->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* card = layout->itemAt(i)->widget(); card && card->isVisible() && card->geometry().center().y() < y)
                gap = static_cast<std::size_t>(i) + 1;
        Target target{frame, frame->brick(), frame->slot_name(), gap};
        if (well_placed(brick_->btype, frame->brick()->btype)) return target;
        if (!accepting) accepting = std::move(target);
    }
    return accepting;
}

void CardDrag::show_target() {
    if (!target_ || !target_->frame) {
        mark_->hide();
        QApplication::changeOverrideCursor(Qt::ForbiddenCursor);
        return;
    }
    QApplication::changeOverrideCursor(Qt::ClosedHandCursor);
    SlotFrame* frame = target_->frame;
    QLayout* layout = frame->layout();
    std::vector<QWidget*> cards;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* card = layout->itemAt(i)->widget()) cards.push_back(card);
    const QRect area = frame->frame_rect().adjusted(6, 0, -6, 0);
    if (cards.empty()) {
        const QRect slot = frame->frame_rect();
        mark_->set_mark(QRect(frame->mapTo(stage_, slot.topLeft()), slot.size()), false);
        return;
    }
    const std::size_t gap = std::min(target_->gap, cards.size());
    const int y = gap < cards.size() ? cards[gap]->geometry().top() : cards.back()->geometry().bottom() + 1;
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
    QScrollBar* bar = canvas_->verticalScrollBar();
    bar->setValue(bar->value() + std::clamp(step, -40, 40));
}

}  // namespace tovani
