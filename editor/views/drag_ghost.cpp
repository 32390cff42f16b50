/*
 * Builds the floating label that trails the pointer during a palette drag, and places it. Mouse
 * events pass through it, and showing it does not activate it.
 */
#include "editor/views/drag_ghost.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editor/ui/fonts.h"
#include "editor/ui/widget_style.h"

namespace tovani {

QWidget* make_drag_ghost(QWidget* owner, const QString& text, const QColor& background) {
    auto* ghost = new QWidget(owner, Qt::FramelessWindowHint | Qt::Tool);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setAttribute(Qt::WA_ShowWithoutActivating);
    ghost->setWindowOpacity(0.85);
    auto* layout = new QVBoxLayout(ghost);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, ghost);
    set_background(label, background);
    set_foreground(label, Qt::white);
    label->setFont(ui_font(QStringLiteral("微软雅黑"), 11));
    layout->addWidget(label);
    ghost->adjustSize();
    return ghost;
}

// A pointer at (200, 300) puts the corner at (210, 310), keeping the ghost just off the pointer.
QPoint drag_ghost_position(const QPoint& global_pos) { return global_pos + QPoint(10, 10); }

}  // namespace tovani
