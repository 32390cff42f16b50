/*
 * Draws the coloured square shown beside add-menu entries. It also places a menu under its button,
 * moving it above the button when it would run past the bottom of the screen's free area.
 */
#include "editor/views/add_menu.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace tovani {

QIcon category_mark(const QColor& colour) {
    constexpr int SIZE = 16;
    QPixmap pixmap(SIZE, SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(120));
    painter.setBrush(colour);
    // The 2.5 inset centres the one-pixel pen on pixel rows, giving an 11×11 square inside the
    // 16×16 image.
    painter.drawRoundedRect(QRectF(2.5, 2.5, SIZE - 5, SIZE - 5), 2, 2);
    return QIcon(pixmap);
}

void popup_at_button(QMenu* menu, QWidget* widget, const QRect& button) {
    const QPoint below = widget->mapToGlobal(button.bottomLeft() + QPoint(0, 1));
    QPoint at = below;
    if (const QScreen* screen = widget->screen()) {
        const QRect free = screen->availableGeometry();
        const int height = menu->sizeHint().height();
        const QPoint above = widget->mapToGlobal(button.topLeft()) - QPoint(0, height);
        // QRect::bottom is inclusive, hence +1. For example, with free.bottom 1079, below.y 900
        // and a 200-high menu, 1100 > 1080, so the menu goes above, provided that still starts on
        // screen.
        if (below.y() + height > free.bottom() + 1 && above.y() >= free.top()) at = above;
    }
    menu->popup(at);
}

}  // namespace tovani
