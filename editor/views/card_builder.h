#pragma once
// Builds the card of one brick: its head, its property rows and its slot
// frames, still empty; the stage fills the slots. What a card registers (its
// slot frames and editors, by name) comes back with it, so the stage keeps
// what it draws and a sample card for measuring keeps nothing.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "editor/core/brick_store.h"

class QWidget;

namespace tovani {

class CardFrame;
class CardGestures;
class Document;
class PropertyEditors;
class SlotFrame;

struct BuiltCard {
    CardFrame* card = nullptr;
    std::vector<std::pair<std::string, SlotFrame*>> slot_frames;  // by slot name
    std::vector<std::pair<std::string, QWidget*>> editors;         // by property key
    QWidget* note = nullptr;  // the entry of the note, if shown
};

// The line a folded card shows: "里面有 12 块积木".
QString folded_summary(std::size_t bricks_inside);
// The key of a card's note in BuiltCard::editors and the stage's look-ups.
inline constexpr const char* NOTE_EDITOR = "\1note";

// Where a brick's card says it belongs, or empty when it sits well.
QString card_warning(const BrickReader& bricks, const Brick& brick);

class CardBuilder {
public:
    // Opens the add menu of `slot` of `brick` by its frame.
    using AddMenu = std::function<void(SlotFrame* frame, BrickId brick, const std::string& slot,
                                       const std::vector<std::string>& allowed)>;

    CardBuilder(Document& doc, PropertyEditors& editors, CardGestures& gestures, AddMenu add_menu);

    // The card of `brick` at nesting `depth` (0 for the page's), in `parent`.
    // A card with a note, or `note_open`, shows the note's entry under its
    // head; a folded one shows its head, its note and a line that counts
    // what is inside.
    BuiltCard build(QWidget* parent, const Brick& brick, int depth, bool note_open = false) const;

private:
    SlotFrame* add_slot_frame(BuiltCard& built, BrickId brick, const std::string& slot_name,
                              const std::string& slot_label, bool with_add) const;

    Document& doc_;
    PropertyEditors& editors_;
    CardGestures& gestures_;
    AddMenu add_menu_;
};

}  // namespace tovani
