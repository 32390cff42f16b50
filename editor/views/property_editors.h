#pragma once
// The property rows of a card: a label cell and the editor its kind asks
// for (an entry, a read-only drop-down list, a colour swatch with its
// picker). Every edit goes to the document at once; a value the history puts
// back shows in the same editor. A picture or video address also has the
// button "选择文件…", which puts a file of the computer into the project; its
// entry then shows a short label ("本地图片 · 120 KB") instead of the address.

#include <string>

#include <QObject>

#include "editor/core/brick.h"
#include "editor/core/media_address.h"

class QWidget;

namespace tovani {

class Dialogs;
class Document;

class PropertyEditors : public QObject {
    Q_OBJECT

public:
    // Pickers, choosers and boxes open over `window_parent`'s window.
    PropertyEditors(Document& doc, Dialogs& dialogs, QWidget* window_parent);

    // Adds the row of property `key` of `brick` to `parent`'s layout and
    // returns its editor.
    QWidget* add_row(QWidget* parent, const Brick& brick, const std::string& key, const std::string& label,
                     const std::string& kind);
    // Shows the value `brick` now holds for `key` in `editor` (one add_row made).
    void show_value(QWidget* editor, const Brick& brick, const std::string& key) const;

    // Opens the colour picker of property `key` of `brick`; it closes when
    // the brick leaves the tree.
    void pick_color(BrickId brick, const std::string& key);

    // Asks for a file of the computer and makes it the value of property
    // `key` of `brick` (one undo step), or says why it cannot.
    void pick_local_media(BrickId brick, const std::string& key, MediaKind kind);

private:
    Document& doc_;
    Dialogs& dialogs_;
    QWidget* window_parent_;
};

}  // namespace tovani
