#include "editor/views/value_mark.h"

#include <QBoxLayout>

#include "editor/core/value_rules.h"
#include "editor/ui/widget_style.h"

namespace tovani {

ValueMark::ValueMark(BrickPtr brick, std::string key, QWidget* parent)
    : QLabel(QStringLiteral("⚠"), parent), brick_(std::move(brick)), key_(std::move(key)) {
    set_foreground(this, QColor(0xE6, 0x7E, 0x22));  // the orange of the misplaced-brick mark
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    refresh();
}

void ValueMark::refresh() {
    const std::string* value = brick_->prop(key_);
    const std::string warning = value ? value_warning(brick_->btype, key_, *value) : std::string();
    setToolTip(QString::fromStdString(warning));
    // Hidden before the card is shown: setVisible(false) then keeps it hidden.
    setVisible(!warning.empty());
}

void add_value_mark(QBoxLayout* row_layout, QWidget* row, const BrickPtr& brick, const std::string& key) {
    if (value_kind(brick->btype, key) == ValueKind::Free) return;
    row_layout->addWidget(new ValueMark(brick, key, row));
}

}  // namespace tovani
