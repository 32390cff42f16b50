#pragma once
// One block instance of the page tree.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/brick_props.h"
#include "editor/core/ordered_map.h"

namespace tovani {

struct Brick;
class Catalogue;
using BrickPtr = std::shared_ptr<Brick>;
using BrickList = std::vector<BrickPtr>;

// Bricks are shared so that an undo step can keep a removed subtree alive
// and put it back. Within the tree each slot list is the only owner of its
// children.
struct Brick : std::enable_shared_from_this<Brick> {
    std::string btype;
    BrickProps props;                // property key -> value, shared with frozen copies
    OrderedMap<BrickList> slots;     // slot name -> children in order
    Brick* parent = nullptr;         // back link, none for the root
    std::optional<std::string> parent_slot;
    // The frozen copy of this brick and its subtree (frozen_tree.h), or null
    // once either changed since it was made.
    BrickPtr frozen;

    // A new unattached brick with the catalogue's properties (default rule)
    // and empty slots. Throws TovaniError naming the type when the catalogue
    // lacks it, or the kind when a property's kind is not one of the twelve.
    static BrickPtr create(const Catalogue& catalogue, const std::string& btype);
    // A brick of a type the catalogue lacks (its extension is not loaded),
    // with no properties and no slots: a reader gives it those of its file.
    static BrickPtr create_unknown(const std::string& btype);

    // The value of a property, or nullptr.
    const std::string* prop(std::string_view key) const { return props.find(key); }
    // The children of a slot, or nullptr when the brick has no such slot.
    const BrickList* slot(std::string_view name) const { return slots.find(name); }

    // Appends `child` at the end of slot `slot_name` and sets its back links.
    // Throws TovaniError when the brick has no such slot.
    void append_child(const std::string& slot_name, BrickPtr child);

    // Whether `other` is this brick or lies in its subtree (by identity).
    bool contains(const Brick* other) const;

    // Position in the parent's slot list; 0 for a brick without a parent.
    std::size_t index_in_parent() const;

    // A deep copy, unattached: the same type, properties and slots in their
    // order (also those the catalogue does not declare), back links inside.
    BrickPtr deep_copy() const;

    // An unattached brick with the same type, properties and slot names, and
    // no children.
    BrickPtr shallow_copy() const;

    // Number of bricks in the subtree, this one included.
    std::size_t subtree_size() const;

    // Display name for messages: the catalogue label, or the type.
    std::string display_name(const Catalogue& catalogue) const;

private:
    struct Token {};

public:
    explicit Brick(Token) {}
};

}  // namespace tovani
