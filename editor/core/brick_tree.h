#pragma once
// The page being edited: the tree of bricks under a `page` root and the
// selection. Every edit reports whether the stage must be rebuilt, so the
// window layer calls its refresh exactly when an edit asks for it.

#include <optional>
#include <string>
#include <vector>

#include "editor/core/brick.h"

namespace tovani {

// A message the window shows in an information box.
struct Notice {
    std::string title;
    std::string text;
};

struct EditOutcome {
    bool rebuild = false;           // the stage and the page must be rebuilt
    std::optional<Notice> notice;   // show this, nothing changed

    static EditOutcome rebuilt() { return {true, std::nullopt}; }
    static EditOutcome unchanged() { return {}; }
    static EditOutcome refused(Notice n) { return {false, std::move(n)}; }
};

class BrickTree {
public:
    // A lone new `page` root, selected.
    BrickTree();

    const BrickPtr& root_brick() const { return root_; }
    Brick& selected() const { return *selected_; }

    // Creates a brick of `btype`, appends it to `slot_name` of `brick` and
    // selects it. Throws TovaniError, with the tree and selection untouched,
    // when creation fails or `brick` lacks the slot.
    EditOutcome _add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype);
    EditOutcome _select(Brick& brick);
    EditOutcome _remove(Brick& brick);
    EditOutcome _move(Brick& brick, int delta);

    // Places a palette block relative to the selection.
    EditOutcome _add_to_selected(const std::string& btype);
    Brick* _find_ancestor_or_first(Brick& target, const std::string& btype) const;

    // Replaces the whole tree (clear, open, sample page); the new root is selected.
    EditOutcome replace_root(BrickPtr new_root);
    EditOutcome clear_to_new_page();

    std::vector<std::string> _anim_names() const;
    std::vector<std::string> _func_names() const;
    std::vector<std::string> _input_names() const;

    // Whether `brick` is part of the current tree (by identity).
    bool contains(const Brick& brick) const { return root_->contains(&brick); }

private:
    std::vector<std::string> names_in_root_slot(const char* slot, const char* type) const;

    BrickPtr root_;
    Brick* selected_;
};

}  // namespace tovani
