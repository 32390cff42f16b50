/*
 * Gives each palette label a list-item interface for screen readers, which palette_interface hands
 * out for a PaletteLabel and no other object. The name comes from the catalogue of the PaletteView
 * the label sits in. The selected state follows the label's chosen flag. The press action clicks
 * the label, so it takes the same path as the mouse.
 */
#include "editor/views/accessible_palette.h"

#include <QAccessibleWidget>

#include "editor/document/document.h"
#include "editor/ui/accessible_button.h"
#include "editor/views/accessible_names.h"
#include "editor/views/palette_label.h"
#include "editor/views/palette_view.h"

namespace tovani {

namespace {

class PaletteItem : public QAccessibleWidget {
public:
    explicit PaletteItem(PaletteLabel* label) : QAccessibleWidget(label, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        // Walks up the parents to the nearest PaletteView. A label outside any palette falls back
        // to its own shown text, trimmed.
        for (QWidget* up = label()->parentWidget(); up; up = up->parentWidget())
            if (auto* palette = qobject_cast<PaletteView*>(up))
                return palette_block_name(palette->document().catalogue(), label()->btype());
        return label()->text().trimmed();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Screen readers learn which label is chosen from this flag, not from keyboard focus.
        state.selected = label()->chosen();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Clicks at the centre of the label's own rectangle, so the label handles it as a real
        // click.
        if (action == pressAction()) click_in(label(), label()->rect().center());
    }

private:
    PaletteLabel* label() const { return static_cast<PaletteLabel*>(widget()); }
};

}  // namespace

QAccessibleInterface* palette_interface(QObject* object) {
    if (auto* label = qobject_cast<PaletteLabel*>(object)) return new PaletteItem(label);
    return nullptr;
}

}  // namespace tovani
