/*
 * A palette block label. Left-button press, motion and release go to its PaletteView's drag
 * methods, which hold all drag state; other buttons fall back to QLabel. A right click pops up a
 * menu that opens the block's help, and `set_chosen` with `paintEvent` draws the outline of the
 * chosen search result.
 */
#include "editor/views/palette_label.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "editor/views/block_help_window.h"
#include "editor/views/palette_view.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/fonts.h"
#include "editor/ui/widget_style.h"

namespace tovani {

PaletteLabel::PaletteLabel(PaletteView& palette, std::string btype, const QString& text, const QColor& background,
                           QWidget* parent)
    : QLabel(text, parent), palette_(palette), btype_(std::move(btype)) {
    set_background(this, background);
    set_foreground(this, Qt::white);
    setFont(ui_font(QStringLiteral("微软雅黑"), 11));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    // 5 px above and below the text; a little room after it, so the widest label does not end flush with its text.
    setContentsMargins(0, 5, 4, 5);
}

void PaletteLabel::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag; other presses go to QLabel, so a right click still
    // reaches contextMenuEvent.
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    run_guarded([&] { palette_.drag_start(btype_, this); });
}

void PaletteLabel::mouseMoveEvent(QMouseEvent* event) {
    // Motion is forwarded only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton)) return QLabel::mouseMoveEvent(event);
    run_guarded([&] { palette_.drag_motion(event); });
}

void PaletteLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    // A global position is passed, because the drop lands on the stage, not on this label.
    run_guarded([&] { palette_.drag_end(event->globalPosition().toPoint()); });
}

void PaletteLabel::contextMenuEvent(QContextMenuEvent* event) {
    // The menu deletes itself once it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The label may be gone when the menu answers (the palette drew itself again).
    connect(menu->addAction(QStringLiteral("这是什么？")), &QAction::triggered, &palette_,
            guarded([palette = &palette_, btype = btype_](bool) {
                // The lambda captures the palette pointer and a copy of the type rather than
                // `this`, and the palette is the connection's context object.
                show_block_help(palette->document(), btype, nullptr, palette);
            }));
    menu->popup(event->globalPos());
}

}  // namespace tovani

namespace tovani {

// Repaints only on a real change, so redrawing every result outline touches only the labels that
// changed.
void PaletteLabel::set_chosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    update();
}

void PaletteLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!chosen_) return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x2C, 0x3E, 0x50), 3));
    // Inset so the 3 px pen stays inside the label.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

}  // namespace tovani
