#pragma once
// The code pane to a screen reader: an editable text that gives its page
// through the text interface, read from the pane's own text when asked.

class QAccessibleInterface;
class QObject;

namespace tovani {

// The interface of a code pane, or null for any other object.
QAccessibleInterface* code_interface(QObject* object);

}  // namespace tovani
