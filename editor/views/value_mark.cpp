/*
 * Shows a ⚠ label after a property editor while the value rules warn about the brick's value, and
 * hides it otherwise; each row makes its label once and reuses it, and the editor's accessible
 * description carries the same warning.
 */
#include "editor/views/value_mark.h"

#include <QBoxLayout>

#include "editor/core/value_rules.h"
#include "editor/ui/widget_style.h"

namespace tovani {

ValueMark::ValueMark(QWidget* parent) : QLabel(QStringLiteral("⚠"), parent) {
    set_foreground(this, QColor(0xE6, 0x7E, 0x22));  // the orange of the misplaced-brick mark
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void update_value_mark(QWidget* editor, const Brick& brick, const std::string& key) {
    // Free properties are never checked, so their rows never get a mark.
    if (value_kind(brick.btype, key) == ValueKind::Free) return;
    QWidget* row = editor->parentWidget();
    auto* mark = row->findChild<ValueMark*>(QString(), Qt::FindDirectChildrenOnly);
    const std::string* value = brick.prop(key);
    // An unset property counts as fitting: the warning stays empty and the mark is hidden.
    const std::string warning = value ? value_warning(brick.btype, key, *value) : std::string();
    if (warning.empty()) {
        if (mark) {
            mark->hide();
            editor->setAccessibleDescription(QString());
        }
        return;
    }
    if (!mark) {
        mark = new ValueMark(row);
        auto* layout = static_cast<QBoxLayout*>(row->layout());
        // The row's layout must be a box layout that holds the editor; the mark goes right after
        // it.
        layout->insertWidget(layout->indexOf(editor) + 1, mark);
    }
    const QString said = QString::fromStdString(warning);
    mark->setToolTip(said);
    // A screen reader hears the warning with the field it belongs to.
    mark->setAccessibleName(QStringLiteral("⚠ ") + said);
    editor->setAccessibleDescription(QStringLiteral("⚠ ") + said);
    mark->show();
}

}  // namespace tovani
