/*
 * Implements the card frames and the press and key widgets. The frames paint a coloured fill or a
 * groove inside their margins and pad their vertical layout past it. The small widgets hand a left
 * press, or every key release, to a stored callback through run_guarded. Other mouse buttons go to
 * the base class handler.
 */
#include "editor/panels/stage_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include "editor/core/callback_guard.h"

namespace tovani {

CardFrame::CardFrame(QWidget* parent, const QColor& border, int margin_x, int margin_y)
    : QWidget(parent), border_(border), margin_x_(margin_x), margin_y_(margin_y) {
    auto* layout = new QVBoxLayout(this);
    // The layout inset is the margin plus the 3 px border. With margin_x 4, the colour starts 4 px
    // in and the content 7 px in.
    layout->setContentsMargins(margin_x + 3, margin_y + 3, margin_x + 3, margin_y + 3);
    layout->setSpacing(0);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour fills everything inside the margins, not just a ring. The layout's extra 3 px
    // inset is what leaves it showing as a border around the content.
    painter.fillRect(rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_), border_);
}

SlotFrame::SlotFrame(QWidget* parent, int margin_x, int margin_y)
    : QWidget(parent), margin_x_(margin_x), margin_y_(margin_y) {
    auto* layout = new QVBoxLayout(this);
    // The extra 2 px is the groove's width, so the content starts inside the groove.
    layout->setContentsMargins(margin_x + 2, margin_y + 2, margin_x + 2, margin_y + 2);
    layout->setSpacing(0);
}

QRect SlotFrame::frame_rect() const { return rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_); }

void SlotFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = frame_rect();
    // The background is filled first, so the groove drawn next sits on top of it.
    painter.fillRect(area, QColor(0xf0, 0xf0, 0xf0));
    // A groove: a sunken line with a raised one inside, 2 px in all.
    qDrawShadeRect(&painter, area, palette(), true, 1, 0);
}

PressFrame::PressFrame(QWidget* parent, std::function<void()> on_press) : QWidget(parent), on_press_(std::move(on_press)) {}

void PressFrame::mousePressEvent(QMouseEvent* event) {
    // Buttons other than the left go to the base handler, so they keep their default handling and
    // never run the callback.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    run_guarded(on_press_);
}

PressLabel::PressLabel(const QString& text, QWidget* parent, std::function<void()> on_press)
    : QLabel(text, parent), on_press_(std::move(on_press)) {}

void PressLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    run_guarded(on_press_);
}

ColourSwatch::ColourSwatch(const QColor& colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
    // The four blanks give sizeHint a text width to measure, so the swatch's width follows the
    // font. The text is never painted, because paintEvent draws only the colour and its outline.
    setText(QStringLiteral("    "));
    setCursor(Qt::PointingHandCursor);
}

QSize ColourSwatch::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    // The swatch is 16 px wider and 8 px taller than the blank text.
    return {fm.horizontalAdvance(text()) + 16, fm.height() + 8};
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    // Shrinking the rectangle by one pixel keeps the outline's right and bottom edges inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PropEntry::PropEntry(const QString& text, QWidget* parent, std::function<void(const QString&)> on_key_release)
    : QLineEdit(text, parent), on_key_release_(std::move(on_key_release)) {}

void PropEntry::keyReleaseEvent(QKeyEvent* event) {
    // The base handler runs first. The callback then gets the entry's current text, even when the
    // key changed nothing, as with an arrow or Shift.
    QLineEdit::keyReleaseEvent(event);
    run_guarded([&] { on_key_release_(this->text()); });
}

}  // namespace tovani
