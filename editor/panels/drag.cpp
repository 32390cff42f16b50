// Taking a block from the palette: press picks the type, motion shows the
// ghost, release places the block by smart placement wherever it ends.
#include <QMainWindow>
#include <QMouseEvent>

#include "editor/core/app.h"
#include "editor/panels/drag_ghost.h"

namespace tovani {

void App::_drag_start(QMouseEvent*, const std::string& btype) {
    _drag_type = btype;
    _drag_moved = false;
}

void App::_drag_motion(QMouseEvent* event) {
    if (!_drag_type) return;
    if (!_drag_moved) {
        _drag_moved = true;
        const BlockDef* def = find_block(*_drag_type);
        if (!def) return;  // the type left the catalogue mid-gesture; release still clears
        clear_drag_ghost();
        _drag_win = make_drag_ghost(root, QString::fromStdString(def->label),
                                    QColor(QString::fromStdString(category_colour(def->cat))));
        _drag_win->show();
    }
    if (_drag_win) _drag_win->move(drag_ghost_position(event->globalPosition().toPoint()));
}

void App::_drag_end(QMouseEvent*) {
    if (!_drag_type) return;
    const std::string btype = *_drag_type;
    // The drag is over before placement runs, so a failure there leaves no ghost behind.
    clear_drag_ghost();
    _drag_type.reset();
    _drag_moved = false;
    _add_to_selected(btype);
}

void App::clear_drag_ghost() {
    if (_drag_win) {
        _drag_win->hide();
        _drag_win->deleteLater();
    }
    _drag_win = nullptr;
}

}  // namespace tovani
