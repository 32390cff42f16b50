#pragma once
// The property rows of a card: a label cell and the editor its kind asks
// for (an entry, a read-only drop-down list, a colour swatch with its
// picker). Every edit goes to the document at once; a value the history puts
// back shows in the same editor.

#include <string>

#include <QObject>

class QWidget;

namespace tovani {

struct Brick;
class Document;

class PropertyEditors : public QObject {
    Q_OBJECT

public:
    // Pickers open over `window_parent`'s window.
    PropertyEditors(Document& doc, QWidget* window_parent);

    // Adds the row of property `key` of `brick` to `parent`'s layout and
    // returns its editor.
    QWidget* add_row(QWidget* parent, Brick& brick, const std::string& key, const std::string& label,
                     const std::string& kind);
    // Shows the value `brick` now holds for `key` in `editor` (one add_row made).
    static void show_value(QWidget* editor, const Brick& brick, const std::string& key);

    // Opens the colour picker of property `key` of `brick`; it closes when
    // the brick leaves the tree.
    void pick_color(Brick& brick, const std::string& key);

private:
    Document& doc_;
    QWidget* window_parent_;
};

}  // namespace tovani
