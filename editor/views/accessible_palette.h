#pragma once
// A palette block to a screen reader: a list item named by its label and
// category ("大标题，结构积木"), pressed as a click adds it.

class QAccessibleInterface;
class QObject;

namespace tovani {

// The interface of a palette block, or null for any other object.
QAccessibleInterface* palette_interface(QObject* object);

}  // namespace tovani
