#pragma once
// Lists of the window that an extension can make very long (tens of
// thousands of block types): the palette, the add menu and the extension
// panel show their first entries and say how many more there are, so that
// drawing them never holds the window. The palette's search finds the rest.

#include <QString>

namespace tovani {

inline constexpr int MOST_LISTED = 200;

// "还有 29,800 个积木没有列出" and what follows it.
inline QString more_not_listed(qsizetype count, const QString& unit, const QString& hint = {}) {
    QString text = QStringLiteral("还有 %1 %2没有列出").arg(QString::number(count)).arg(unit);
    if (!hint.isEmpty()) text += QStringLiteral("，") + hint;
    return text;
}

}  // namespace tovani
