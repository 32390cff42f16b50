// One row per property on a card: a label cell and the editor its kind asks
// for. Edits store at once and regenerate the page; only the colour picker
// redraws the stage.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"
#include "editor/core/widget_style.h"
#include "editor/panels/property_choices.h"
#include "editor/panels/stage_widgets.h"

namespace tovani {

namespace {

const QFont& row_font() {
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 9);
    return font;
}

// A swatch for a text that is not a colour stays neutral rather than failing the drawing.
const QColor NEUTRAL_SWATCH(0xdd, 0xdd, 0xdd);

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void App::_render_prop(QWidget* parent, Brick& brick, const std::string& key, const std::string& label,
                       const std::string& kind) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 2, 10 + 4, 2);
    layout->setSpacing(4);
    parent->layout()->addWidget(row);

    auto* cell = new QLabel(qs(label), row);
    cell->setFont(row_font());
    set_foreground(cell, QColor(0x55, 0x55, 0x55));
    cell->setFixedWidth(char_width(cell, 8));
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(cell);

    const BrickPtr self = brick.shared_from_this();
    const std::string* stored = brick.prop(key);

    if (kind == "color") {
        const QColor colour = stored ? QColor(qs(*stored)) : QColor();
        auto* swatch = new ColourSwatch(colour.isValid() ? colour : NEUTRAL_SWATCH, row);
        connect(swatch, &ColourSwatch::clicked, this, guarded([this, self, key] { _pick_color(*self, key); }));
        layout->addWidget(swatch);
        layout->addStretch(1);
        return;
    }

    if (const ChoiceKind* choice = choice_kind(kind)) {
        const ChoiceList list = choice->make(tree, stored);
        auto* combo = new QComboBox(row);
        combo->setEditable(false);
        combo->setFixedWidth(char_width(combo, choice->width_chars) + 28);
        int current = -1;
        for (const Choice& entry : list.entries) {
            combo->addItem(qs(entry.shown), qs(entry.stored));
            if (current < 0 && entry.shown == list.shown) current = combo->count() - 1;
        }
        // A shown text outside the list is displayed as the placeholder, in
        // the colour of a chosen value: it is the value the brick holds.
        if (current < 0) {
            combo->setPlaceholderText(qs(list.shown));
            QPalette palette = combo->palette();
            palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
            combo->setPalette(palette);
        }
        combo->setCurrentIndex(current);
        // `activated` also fires when the entry already shown is chosen again.
        connect(combo, &QComboBox::activated, this, guarded([this, self, key, combo](int index) {
                    _set_prop(*self, key, combo->itemData(index).toString().toStdString());
                }));
        layout->addWidget(combo);
        layout->addStretch(1);
        return;
    }

    auto* entry = new PropEntry(stored ? qs(*stored) : QString(), row, [this, self, key](const QString& text) {
        _set_prop(*self, key, text.toStdString());
    });
    entry->setFont(row_font());
    entry->setTextMargins(0, 1, 0, 1);
    layout->addWidget(entry, 1);
}

void App::_set_prop(Brick& brick, const std::string& key, const std::string& val) {
    brick.props.set(key, val);
    _update_code();
}

}  // namespace tovani
