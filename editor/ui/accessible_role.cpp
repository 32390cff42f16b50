/*
 * Gives a marked widget the screen-reader role it was marked with. set_accessible_role stores the
 * role as an int property, and marked_interface turns that property into a MarkedWidget, returning
 * null for non-widgets and for unmarked widgets.
 */
#include "editor/ui/accessible_role.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace tovani {

namespace {

constexpr const char* ROLE_PROPERTY = "tovani_accessible_role";

class MarkedWidget : public QAccessibleWidget {
public:
    MarkedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        // A label marked as the status line says its text, as a label does.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto* label = qobject_cast<const QLabel*>(widget())) return label->text();
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

void set_accessible_role(QWidget* widget, QAccessible::Role role, const QString& name) {
    widget->setProperty(ROLE_PROPERTY, static_cast<int>(role));
    if (!name.isEmpty()) widget->setAccessibleName(name);
}

QAccessibleInterface* marked_interface(QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(ROLE_PROPERTY);
    // An invalid property means the widget was never marked.
    if (!role.isValid()) return nullptr;
    return new MarkedWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace tovani
