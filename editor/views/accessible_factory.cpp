#include "editor/views/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "editor/ui/accessible_role.h"
#include "editor/views/accessible_code.h"
#include "editor/views/accessible_palette.h"
#include "editor/views/accessible_stage.h"

namespace tovani {

namespace {

// Parts Qt leaves without a name or role: the clear button of a search
// field, the handles between the panes.
QAccessibleInterface* unnamed_part(QObject* object) {
    const char* type = object->metaObject()->className();
    auto* widget = static_cast<QWidget*>(object);
    if (qstrcmp(type, "QLineEditIconButton") == 0)
        return new QAccessibleWidget(widget, QAccessible::Button, QStringLiteral("清除"));
    if (qstrcmp(type, "QSplitterHandle") == 0)
        return new QAccessibleWidget(widget, QAccessible::Separator, QStringLiteral("分隔条"));
    return nullptr;
}

// Asked once per object: the cache keeps what it gives.
QAccessibleInterface* editor_interface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (QAccessibleInterface* found = unnamed_part(object)) return found;
    if (QAccessibleInterface* found = stage_interface(object)) return found;
    if (QAccessibleInterface* found = palette_interface(object)) return found;
    if (QAccessibleInterface* found = code_interface(object)) return found;
    return marked_interface(object);
}

}  // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(editor_interface);
        return true;
    }();
    (void)installed;
}

}  // namespace tovani
