#pragma once
// The page being edited: the tree of bricks under a `page` root and the
// selection.
//
// Two layers of edits. The planning side (`plan_add_to_slot`,
// `plan_add_to_selected`) decides what an edit would do without touching the
// tree: an `Insertion` of a new subtree, or a `Notice` that nothing fits. The
// primitive side (`insert`, `take`, `move_to`, `set_selected`, `replace_root`)
// changes the tree and keeps every back link right; the editor's document
// carries plans out through these, so each step can be undone.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"

namespace tovani {

// A message the window shows in an information box.
struct Notice {
    std::string title;
    std::string text;
};

// A new subtree to append at the end of one slot, and the brick to select
// afterwards (the new block itself, which may sit inside a new container).
struct Insertion {
    Brick* parent = nullptr;
    std::string slot;
    BrickPtr subtree;
    Brick* select = nullptr;
};

using PlacementPlan = std::variant<Insertion, Notice>;

class BrickTree {
public:
    // A lone new `page` root, selected. Types are looked up in `catalogue`,
    // which must outlive the tree.
    explicit BrickTree(const Catalogue& catalogue);

    const Catalogue& catalogue() const { return catalogue_; }

    const BrickPtr& root_brick() const { return root_; }
    Brick& selected() const { return *selected_; }

    // ---- planning: nothing changes ----

    // A new brick of `btype` for the end of `slot_name` of `brick`. Throws
    // TovaniError when creation fails or `brick` lacks the slot.
    Insertion plan_add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype) const;
    // Where a palette block lands relative to the selection. Throws
    // TovaniError when the block cannot be created.
    PlacementPlan plan_add_to_selected(const std::string& btype) const;
    // Where a pasted subtree lands: the same rules as a palette block of its
    // type, with the subtree itself in place of a new brick. A `page` fits
    // nowhere. Throws TovaniError when the catalogue lacks its type.
    PlacementPlan plan_paste(BrickPtr subtree) const;
    Brick* find_ancestor_or_first(Brick& target, const std::string& btype) const;

    // ---- primitives: each keeps back links and the selection valid ----

    // Puts `child` at `index` of `slot` of `parent` (clamped to the end).
    void insert(Brick& parent, const std::string& slot, std::size_t index, BrickPtr child);
    // Takes `child` out of its slot; the selection moves to the parent when
    // it lay in the taken subtree. Returns the subtree, or null when `child`
    // has no parent.
    BrickPtr take(Brick& child);
    // Moves `child` to `index` among its siblings.
    void move_within(Brick& child, std::size_t index);
    // Takes `child` out of its slot and puts it at `index` of `slot` of
    // `parent` (an index among the children without it). The selection stays.
    void move_to(Brick& child, Brick& parent, const std::string& slot, std::size_t index);
    void set_selected(Brick& brick) { selected_ = &brick; }
    void write_prop(Brick& brick, const std::string& key, const std::string& value);
    // Replaces the whole tree (clear, open, sample page); the new root is selected.
    void replace_root(BrickPtr new_root);

    // Carries out a plan: appends the subtree and selects its brick.
    void apply(const Insertion& insertion);

    std::vector<std::string> anim_names() const;
    std::vector<std::string> func_names() const;
    std::vector<std::string> input_names() const;
    // The first of each list, without collecting the rest.
    std::optional<std::string> first_anim_name() const;
    std::optional<std::string> first_func_name() const;
    std::optional<std::string> first_input_name() const;

    // Whether `brick` is part of the current tree (by identity).
    bool contains(const Brick& brick) const { return root_->contains(&brick); }

    // The frozen copies (frozen_tree.h) that edits made out of date since the
    // last call, for whoever makes the next copy to release where an edit
    // does not wait for it.
    BrickList take_dropped_frozen() { return std::exchange(dropped_frozen_, {}); }

private:
    // The placement rules for a block of `btype`; `make` gives the brick once
    // its place is known.
    PlacementPlan plan_place(const std::string& btype, const std::function<BrickPtr()>& make) const;
    std::vector<std::string> names_in_root_slot(const char* slot, const char* type,
                                                std::size_t most = static_cast<std::size_t>(-1)) const;
    std::optional<std::string> first_name_in_root_slot(const char* slot, const char* type) const;

    // `changed` changed: its frozen copies and those above it go to dropped_frozen_.
    void forget_frozen_path(Brick* changed);

    const Catalogue& catalogue_;
    BrickPtr root_;
    Brick* selected_;
    BrickList dropped_frozen_;
};

// The index a brick would move to by `delta` steps, or nothing when it cannot
// move (no parent, or the edge of its slot).
std::optional<std::size_t> moved_index(const Brick& brick, int delta);

}  // namespace tovani
