#pragma once
// The bold title at the top of each of the three panes.

#include <QLabel>

#include "editor/ui/fonts.h"

namespace tovani {

inline QLabel* pane_title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(QStringLiteral("微软雅黑"), 10, true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(6, 4, 6, 2);
    return label;
}

}  // namespace tovani
