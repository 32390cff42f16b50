#pragma once
// The floating label that follows the pointer while a palette block is dragged.

#include <QWidget>

namespace tovani {

// A frameless, semi-transparent tool window owned by `owner` that shows
// `text` on `background`. It lets every mouse event through.
QWidget* make_drag_ghost(QWidget* owner, const QString& text, const QColor& background);

// Where the ghost's top-left corner goes for a pointer at `global_pos`.
QPoint drag_ghost_position(const QPoint& global_pos);

}  // namespace tovani
