/*
 * Builds zero-spacing column layouts and empties containers for refilling, detaching each child
 * widget at once but deleting it only later.
 */
#include "editor/ui/layouts.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tovani {

QVBoxLayout* column(QWidget* widget, int left, int top, int right, int bottom) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

void remove_child_widgets(QWidget* container) {
    QLayout* layout = container->layout();
    const QObjectList children = container->children();  // a copy: the loop reparents
    for (QObject* child : children) {
        // Layouts and other non-widget children are left in place.
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        if (layout) layout->removeWidget(widget);
        widget->hide();
        // Unparenting drops the widget from the container's children now, so widgets added next
        // don't sit beside it.
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

}  // namespace tovani
