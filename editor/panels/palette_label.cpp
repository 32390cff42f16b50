/*
 * Connects one palette label to the App's drag handlers: left-button press, motion and release
 * each call the matching App method inside run_guarded, while events without the left button go to
 * QLabel.
 */
#include "editor/panels/palette_label.h"

#include <QMouseEvent>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"
#include "editor/core/widget_style.h"

namespace tovani {

PaletteLabel::PaletteLabel(App& app, std::string btype, const QString& text, const QColor& background,
                           QWidget* parent)
    : QLabel(text, parent), app_(app), btype_(std::move(btype)) {
    // White text on the colour the palette passed in.
    set_background(this, background);
    set_foreground(this, Qt::white);
    setFont(ui_font(QStringLiteral("微软雅黑"), 11));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    // 5 px above and below the text; a little room after it, so the widest label does not end flush with its text.
    setContentsMargins(0, 5, 4, 5);
}

void PaletteLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    run_guarded([&] { app_._drag_start(event, btype_); });
}

void PaletteLabel::mouseMoveEvent(QMouseEvent* event) {
    // Motion checks buttons(), the held set, because a move event's button() is NoButton; a move
    // without the left button held goes to QLabel.
    if (!(event->buttons() & Qt::LeftButton)) return QLabel::mouseMoveEvent(event);
    run_guarded([&] { app_._drag_motion(event); });
}

void PaletteLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    run_guarded([&] { app_._drag_end(event); });
}

}  // namespace tovani
