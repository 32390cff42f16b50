#include "editor/views/accessible_factory.h"

#include <QAccessible>

#include "editor/ui/accessible_role.h"
#include "editor/views/accessible_code.h"
#include "editor/views/accessible_palette.h"
#include "editor/views/accessible_stage.h"

namespace tovani {

namespace {

// Asked once per object: the cache keeps what it gives.
QAccessibleInterface* editor_interface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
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
