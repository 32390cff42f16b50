#pragma once
// The ⚠ beside a property whose value the page cannot use as it stands (a
// number field holding letters, a name with a blank): its tooltip says in
// plain words what the field wants. A row gets its mark only when a value
// first does not fit, so the cards of a healthy page carry none.

#include <string>

#include <QLabel>

#include "editor/core/brick.h"

namespace tovani {

class ValueMark : public QLabel {
    Q_OBJECT
public:
    explicit ValueMark(QWidget* parent);
};

// Shows the mark beside `editor` (in its property row) while `brick`'s value
// of `key` does not fit, making it the first time; hides it otherwise.
void update_value_mark(QWidget* editor, const Brick& brick, const std::string& key);

}  // namespace tovani
