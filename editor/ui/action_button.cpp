#include "editor/ui/action_button.h"

#include <QAction>

namespace tovani {

ActionButton::ActionButton(QAction* action, QWidget* parent) : QPushButton(parent), action_(action) {
    follow_action();
    connect(action_, &QAction::changed, this, &ActionButton::follow_action);
    connect(this, &QPushButton::clicked, action_, [this](bool) { action_->trigger(); });
}

void ActionButton::follow_action() {
    const QString text = action_->text();
    setText(text);
    // The picture before the words ("💾 保存工程") is for the eye; a screen reader says the words.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    setAccessibleName(space > 0 && !text.front().isLetterOrNumber() ? text.mid(space + 1) : QString());
    // Only a tooltip the action was given: without one Qt offers its text.
    setToolTip(action_->toolTip() != action_->text() ? action_->toolTip() : QString());
    setEnabled(action_->isEnabled());
}

}  // namespace tovani
