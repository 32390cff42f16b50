#include "editor/views/stage_canvas.h"

#include <algorithm>
#include <climits>

#include <QScrollBar>

namespace tovani {

namespace {
constexpr int WHEEL_STEP = 20;  // pixels per scrollbar arrow step, as Qt's scroll areas have
}

StageCanvas::StageCanvas(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (updating_bar_) return;
        // A step of the bar; within one unit the offset keeps its own pixels.
        if (offset_ / unit_ != value) set_offset(static_cast<qint64>(value) * unit_);
    });
    update_bar();
}

void StageCanvas::set_stage(QWidget* stage) {
    stage_ = stage;
    stage_->setParent(viewport());
    put_stage();
}

qint64 StageCanvas::max_offset() const { return std::max<qint64>(0, page_height_ - viewport()->height()); }

void StageCanvas::set_offset(qint64 offset) {
    offset = std::clamp<qint64>(offset, 0, max_offset());
    if (offset == offset_) return;
    offset_ = offset;
    update_bar();
    put_stage();
    Q_EMIT offsetChanged(offset_);
}

void StageCanvas::set_page_height(qint64 height) {
    if (height == page_height_) return;
    page_height_ = height;
    update_bar();
    if (offset_ > max_offset()) set_offset(max_offset());
}

void StageCanvas::place_stage(qint64 stage_top) {
    stage_top_ = stage_top;
    put_stage();
}

void StageCanvas::scrollContentsBy(int, int) {
    // The offset moves the stage; the bar only reports steps.
}

void StageCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_bar();
    if (offset_ > max_offset()) set_offset(max_offset());
}

void StageCanvas::update_bar() {
    const qint64 most = max_offset();
    // Pixels while they fit the bar's range, otherwise as many per step as it takes.
    unit_ = std::max<qint64>(1, (most + INT_MAX / 2 - 1) / (INT_MAX / 2));
    updating_bar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(most / unit_));
    bar->setPageStep(static_cast<int>(std::max<qint64>(1, viewport()->height() / unit_)));
    bar->setSingleStep(static_cast<int>(std::max<qint64>(1, WHEEL_STEP / unit_)));
    bar->setValue(static_cast<int>(offset_ / unit_));
    updating_bar_ = false;
}

void StageCanvas::put_stage() {
    if (!stage_) return;
    // Both ends are near the view: the difference fits a widget's coordinates.
    stage_->move(0, static_cast<int>(stage_top_ - offset_));
}

}  // namespace tovani
