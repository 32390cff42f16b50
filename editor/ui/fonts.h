#pragma once
// Fonts of the interface. Sizes are given in points and drawn at 1.2 pixels
// per point, whatever the screen reports, so the layout is the same
// everywhere.

#include <QFont>
#include <QString>

namespace tovani {

inline constexpr double PIXELS_PER_POINT = 1.2;

// "微软雅黑" and "Consolas" resolve to installed fonts through the
// substitutions of install_font_fallbacks.
QFont ui_font(const QString& family, double points, bool bold = false);

// Registers stand-ins for the Windows fonts the interface names and an
// emoji font for the toolbar symbols. Call once after QApplication exists.
void install_font_fallbacks();

}  // namespace tovani
