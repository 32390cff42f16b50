#pragma once
// Explicit colours through the widget palette: much cheaper than style
// sheets when the stage is rebuilt with thousands of widgets.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace tovani {

inline void set_background(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Button, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

inline void set_foreground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::ButtonText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

// Width of `chars` average characters of the widget's font, as text-width
// sizes are counted in characters.
inline int char_width(const QWidget* widget, int chars) {
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
}

}  // namespace tovani
