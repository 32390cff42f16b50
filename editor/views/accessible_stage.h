#pragma once
// The stage as a screen reader sees it: a tree whose items are the cards
// that exist as widgets (those in and near the view), each named by its
// block and main text, with its level and place among its siblings; the
// painted parts of a card (head buttons, a slot's "+ 添加积木", colour
// swatches) and the drop-down lists as controls named by their row.

class QAccessibleInterface;
class QObject;

namespace tovani {

// The interface of a stage widget, or null for any other object.
QAccessibleInterface* stage_interface(QObject* object);

}  // namespace tovani
