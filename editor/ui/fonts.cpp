/*
 * Builds interface fonts at a fixed pixel size and registers fallback families for the Windows
 * font names.
 */
#include "editor/ui/fonts.h"

#include <QStringList>
#include <QtMath>

namespace tovani {

QFont ui_font(const QString& family, double points, bool bold) {
    QFont font(family);
    // Setting a pixel size ignores screen DPI. For example, 9 points gives 10.8, which rounds to
    // 11 pixels.
    font.setPixelSize(qRound(points * PIXELS_PER_POINT));
    font.setBold(bold);
    return font;
}

void install_font_fallbacks() {
    static bool installed = false;
    // Later calls do nothing, so the substitutions are registered only once.
    if (installed) return;
    installed = true;
    const QStringList emoji = {QStringLiteral("Noto Color Emoji")};
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                                           QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")} +
                                   emoji);
    QFont::insertSubstitutions(QStringLiteral("Consolas"),
                               QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                           QStringLiteral("WenQuanYi Micro Hei Mono")});
}

}  // namespace tovani
