#pragma once
// The look and place of a slot's "+ 添加积木" menu: each entry carries its
// category's colour, as the palette's labels do, and the menu opens at the
// button that was pressed.

#include <QColor>
#include <QIcon>
#include <QRect>

class QMenu;
class QWidget;

namespace tovani {

// A small square of `colour`, for a menu entry.
QIcon category_mark(const QColor& colour);

// Pops `menu` up under `button` (a rectangle of `widget`), its left edge at
// the button's; above the button when the screen ends below it.
void popup_at_button(QMenu* menu, QWidget* widget, const QRect& button);

}  // namespace tovani
