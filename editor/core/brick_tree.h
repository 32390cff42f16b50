#pragma once
// The page being edited: the tree of bricks under a `page` root and the
// selection.
//
// Two layers of edits. The planning side (`plan_add_to_slot`,
// `plan_add_to_selected`, `plan_paste`) decides what an edit would do: an
// `Insertion` of a new subtree (made, but not in the tree yet), or a
// `Notice` that nothing fits. The primitive side (`insert`, `take`,
// `move_to`, `set_selected`, `replace_root`) changes the tree and keeps every
// parent link right; the editor's document carries plans out through these,
// so each step can be undone.
//
// Bricks are named by id (brick_id.h) and live in the tree's storage
// (brick_store.h). A subtree out of the tree is held by a DetachedSubtree;
// whoever holds it (an undo step) decides when its bricks go.
//
// Threads: the tree is read and changed on one thread only, the window's.
// Other threads read frozen copies (`freeze`), which never change: the page
// generator on its worker, the journal's writer, the extension host's
// answers. A project is read on a worker into a batch of the tree's storage,
// which the tree takes in on its own thread (`adopt`). Nothing else of a
// tree crosses threads.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_builder.h"
#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/core/detached_subtree.h"

namespace tovani {

// A message the window shows in an information box.
struct Notice {
    std::string title;
    std::string text;
};

// A new subtree to append at the end of one slot, and the brick to select
// afterwards (the new block itself, which may sit inside a new container).
struct Insertion {
    BrickId parent;
    std::string slot;
    DetachedSubtree subtree;
    BrickId select;
};

using PlacementPlan = std::variant<Insertion, Notice>;

class BrickTree {
public:
    // A lone new `page` root, selected. Types are looked up in `catalogue`,
    // which must outlive the tree.
    explicit BrickTree(const Catalogue& catalogue);

    const Catalogue& catalogue() const { return catalogue_; }
    // Every brick of the tree's storage by id, in the tree or held out of it.
    const BrickReader& bricks() const { return *store_; }

    BrickId root_id() const { return root_; }
    const Brick& root() const { return store_->at(root_); }
    BrickId selected_id() const { return selected_; }
    const Brick& selected() const { return store_->at(selected_); }
    // The brick `id` names, or nullptr when it is gone.
    const Brick* find(BrickId id) const { return store_->find(id); }
    const Brick& at(BrickId id) const { return store_->at(id); }
    // Whether `id` names a brick of the page (not one held out of it).
    bool contains(BrickId id) const;

    // ---- making subtrees out of the tree, in its storage ----

    BrickBuilder<BrickStore> builder() { return BrickBuilder<BrickStore>(*store_); }
    // Ownership of a subtree made with builder().
    DetachedSubtree detached(BrickId made) { return DetachedSubtree(store_, made); }
    // A new brick of `btype` (BrickBuilder::create), out of the tree.
    DetachedSubtree create(std::string_view btype) { return detached(builder().create(catalogue_, btype)); }
    // A batch for reading bricks on another thread; `adopt` takes its
    // subtree of `root` in, out of the tree.
    BrickStore::Batch batch() const { return store_->batch(); }
    BrickStore::BatchMaker bricks_maker() const { return store_->batch_maker(); }
    DetachedSubtree adopt(BrickStore::Batch&& batch, BrickId root);

    // ---- planning ----

    // A new brick of `btype` for the end of `slot_name` of `brick`. Throws
    // TovaniError when creation fails or `brick` lacks the slot.
    Insertion plan_add_to_slot(BrickId brick, const std::string& slot_name, const std::string& btype);
    // Where a palette block lands relative to the selection. Throws
    // TovaniError when the block cannot be created.
    PlacementPlan plan_add_to_selected(const std::string& btype);
    // Where a pasted subtree lands: the same rules as a palette block of its
    // type, with the subtree itself in place of a new brick. A `page` fits
    // nowhere. Throws TovaniError when the catalogue lacks its type.
    PlacementPlan plan_paste(DetachedSubtree subtree);
    const Brick* find_ancestor_or_first(const Brick& target, std::string_view btype) const;

    // ---- primitives: each keeps parent links and the selection valid ----

    // Puts `child` at `index` of `slot` of `parent` (clamped to the end).
    void insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child);
    // Takes `child` out of its slot; the selection moves to the parent when
    // it lay in the taken subtree. Returns the subtree, or an empty handle
    // when `child` has no parent.
    DetachedSubtree take(BrickId child);
    // Moves `child` to `index` among its siblings.
    void move_within(BrickId child, std::size_t index);
    // Takes `child` out of its slot and puts it at `index` of `slot` of
    // `parent` (an index among the children without it). The selection stays.
    void move_to(BrickId child, BrickId parent, const std::string& slot, std::size_t index);
    void set_selected(BrickId brick) { selected_ = brick; }
    void write_prop(BrickId brick, const std::string& key, const std::string& value);
    // The marks of a card (brick.h); an empty note is no note.
    void set_collapsed(BrickId brick, bool collapsed) { store_->set_collapsed(brick, collapsed); }
    void set_disabled(BrickId brick, bool disabled) { store_->set_disabled(brick, disabled); }
    void set_comment(BrickId brick, std::string text) { store_->set_comment(brick, std::move(text)); }
    // Replaces the whole tree (clear, open, sample page); the new root is
    // selected. Returns the old tree.
    DetachedSubtree replace_root(DetachedSubtree new_root);

    // Carries out a plan: appends the subtree and selects its brick.
    void apply(Insertion insertion);

    std::vector<std::string> anim_names() const;
    std::vector<std::string> func_names() const;
    std::vector<std::string> input_names() const;
    // The first of each list, without collecting the rest.
    std::optional<std::string> first_anim_name() const;
    std::optional<std::string> first_func_name() const;
    std::optional<std::string> first_input_name() const;

    // A frozen copy of the page as it is now (brick_store.h).
    FrozenPtr freeze() const { return store_->freeze(root_); }
    // The same for a subtree of the storage, in the page or out of it.
    FrozenPtr freeze(BrickId root) const { return store_->freeze(root); }
    // Storage pages that edits let go, for whoever can drop them off this thread.
    std::vector<std::shared_ptr<const BrickPage>> take_released() { return store_->take_released(); }

private:
    // The placement rules for a block of `btype`; `make` gives the brick once
    // its place is known.
    PlacementPlan plan_place(const std::string& btype, const std::function<DetachedSubtree()>& make);
    template <class Take>
    void visit_root_slot(const char* slot, const char* type, Take take) const;

    const Catalogue& catalogue_;
    std::shared_ptr<BrickStore> store_;
    BrickId root_;
    BrickId selected_;
};

// The index a brick would move to by `delta` steps, or nothing when it cannot
// move (no parent, or the edge of its slot).
std::optional<std::size_t> moved_index(const BrickReader& bricks, const Brick& brick, int delta);

}  // namespace tovani
