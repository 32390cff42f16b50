#pragma once
// The scrolling areas of the palette and the stage.

#include <QColor>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace tovani {

// A scrolling area that shows its content at its natural size, top-left,
// on `background`, with a vertical scrollbar only.
QScrollArea* scrolling_canvas(const QColor& background, QWidget* parent);

// Fills the area's viewport with `background`.
void paint_viewport(QAbstractScrollArea* area, const QColor& background);

}  // namespace tovani
