/*
 * Makes a frameless scroll area that keeps its content at the content's own size, scrolls
 * vertically only and takes no focus, then colours its viewport through paint_viewport.
 */
#include "editor/views/scrolling_canvas.h"

#include <QScrollArea>

namespace tovani {

QScrollArea* scrolling_canvas(const QColor& background, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFocusPolicy(Qt::NoFocus);
    paint_viewport(area, background);
    return area;
}

void paint_viewport(QAbstractScrollArea* area, const QColor& background) {
    QPalette pal = area->viewport()->palette();
    pal.setColor(QPalette::Window, background);
    area->viewport()->setPalette(pal);
    // Without auto-fill, the palette's Window colour would not be painted behind the content.
    area->viewport()->setAutoFillBackground(true);
}

}  // namespace tovani
