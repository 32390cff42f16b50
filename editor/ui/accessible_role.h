#pragma once
// A plain widget that stands for something (a pane, the toolbar, a list of
// blocks, the hint line) gets the role and name a screen reader needs; its
// class alone says nothing.

#include <QAccessible>
#include <QString>

class QObject;
class QWidget;

namespace tovani {

// Marks `widget` with `role` and, when given, `name`. Call before the
// widget is first asked for (at construction).
void set_accessible_role(QWidget* widget, QAccessible::Role role, const QString& name = QString());
// The interface of a widget marked so, or null for any other object.
QAccessibleInterface* marked_interface(QObject* object);

}  // namespace tovani
