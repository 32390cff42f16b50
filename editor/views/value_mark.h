#pragma once
// The ⚠ beside a property whose value the page cannot use as it stands (a
// number field holding letters, a name with a blank): its tooltip says in
// plain words what the field wants. Hidden while the value fits.

#include <string>

#include <QLabel>

#include "editor/core/brick.h"

class QBoxLayout;

namespace tovani {

class ValueMark : public QLabel {
    Q_OBJECT
public:
    ValueMark(BrickPtr brick, std::string key, QWidget* parent);
    // Shows or hides the mark for the brick's current value.
    void refresh();

private:
    BrickPtr brick_;
    std::string key_;
};

// Adds the mark of `key` to a property row; nothing for a field that takes
// any value.
void add_value_mark(QBoxLayout* row_layout, QWidget* row, const BrickPtr& brick, const std::string& key);

}  // namespace tovani
