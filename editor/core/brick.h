#pragma once
// One block instance of the page tree, as its tree stores it.
//
// Bricks live in their tree's storage (brick_store.h) and are named by
// BrickId. Children are lists of ids, and a brick knows its parent by id and
// its place there by the index of the parent's slot. Only the storage and
// the builder (brick_builder.h) write bricks; everyone else reads them
// through `const Brick&`, which stays good until the next change of the tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/brick_id.h"
#include "editor/core/brick_props.h"
#include "editor/core/name_table.h"
#include "editor/core/short_text.h"

namespace tovani {

class Catalogue;
class BrickReader;
class FrozenTree;
using BrickIds = std::vector<BrickId>;

// One slot of a brick: its name and its children in order.
struct BrickSlot {
    Name name;
    BrickIds children;
};

// A brick's slots in their order (the catalogue's, or a file's for slots the
// catalogue does not declare). Look-ups are linear: a brick has a handful.
class SlotMap {
public:
    using const_iterator = std::vector<BrickSlot>::const_iterator;

    const BrickIds* find(std::string_view name) const {
        for (const BrickSlot& slot : slots_)
            if (same_text(slot.name.str(), name)) return &slot.children;
        return nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // The children of slot `name`, which the caller knows is there.
    const BrickIds& at(std::string_view name) const {
        if (const BrickIds* children = find(name)) return *children;
        throw std::out_of_range(std::string(name));
    }
    // The position of slot `name`, or nothing.
    std::optional<std::size_t> index_of(std::string_view name) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (same_text(slots_[i].name.str(), name)) return i;
        return std::nullopt;
    }
    const BrickSlot& operator[](std::size_t i) const { return slots_[i]; }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const_iterator begin() const { return slots_.begin(); }
    const_iterator end() const { return slots_.end(); }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(slots_.size());
        for (const BrickSlot& slot : slots_) out.push_back(slot.name.str());
        return out;
    }

private:
    friend class BrickStore;
    template <class> friend class BrickBuilder;
    friend std::shared_ptr<const FrozenTree> without_disabled(const BrickReader& bricks, BrickId root);
    BrickIds* find_mut(std::string_view name) {
        for (BrickSlot& slot : slots_)
            if (same_text(slot.name.str(), name)) return &slot.children;
        return nullptr;
    }
    BrickSlot& at_mut(std::size_t i) { return slots_[i]; }
    std::vector<BrickSlot> slots_;
};

struct Brick {
    BrickId id;           // the brick's own id
    Name btype;
    BrickProps props;     // property key -> value, shared with frozen copies
    SlotMap slots;        // slot name -> children in order
    BrickId parent;       // none for a root (the page, or a detached subtree's top)
    std::uint16_t parent_slot = 0;  // which of the parent's slots holds it
    bool used = false;    // false for a place in storage that holds no brick
    // What the user marked on the card; kept in the project, never in the
    // page. Written through the storage (`set_disabled`, `set_comment`),
    // which keeps count of them per page; they fit beside the fields above.
    bool collapsed = false;    // the card shows its head and a summary only
    bool disabled = false;     // switched off: the page leaves it out, with everything in it
    bool has_comment = false;  // the storage holds a note for it (BrickReader::comment)

    // The value of a property, or nullptr.
    const std::string* prop(std::string_view key) const { return props.find(key); }
    // The children of a slot, or nullptr when the brick has no such slot.
    const BrickIds* slot(std::string_view name) const { return slots.find(name); }
    // Display name for messages: the catalogue label, or the type.
    std::string display_name(const Catalogue& catalogue) const;
};

}  // namespace tovani
