#pragma once
// Small layout helpers shared by the window, the views and the extension panel.

class QVBoxLayout;
class QWidget;

namespace tovani {

// A vertical layout on `widget` with the given margins and no spacing.
QVBoxLayout* column(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0);

// Takes every child widget of `container` out of its layout and deletes it
// once the current event is done: one of them may be handling the very event
// that asked for the teardown.
void remove_child_widgets(QWidget* container);

}  // namespace tovani
