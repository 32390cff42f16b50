#pragma once
// A push button that stands for an action: its text, tooltip and enabled
// state follow the action, and a click triggers it. The action carries the
// keys, so a command has one object whether it is clicked or typed.

#include <QPushButton>

class QAction;

namespace tovani {

class ActionButton : public QPushButton {
    Q_OBJECT

public:
    ActionButton(QAction* action, QWidget* parent);

private:
    void follow_action();

    QAction* action_;
};

}  // namespace tovani
