/*
 * Implements the undo steps on top of Document's primitives. QUndoStack calls redo when a step is
 * pushed and again on each redo. DocumentCommand::redo wraps each subclass's apply with the
 * selection bookkeeping, and undo does the same for revert. A step that takes a subtree out of the
 * page holds it in a DetachedSubtree member and hands it back in the other direction, so ownership
 * passes between step and tree on each undo and redo. Whatever a step needs to reverse itself,
 * such as the old index or the old value, is read from the document in its constructor, before the
 * first redo.
 */
#include "editor/document/commands.h"

#include "editor/document/document.h"

namespace tovani {

// ---- DocumentCommand ----

DocumentCommand::DocumentCommand(Document& doc, const QString& text) : QUndoCommand(text), doc_(doc) {}

void DocumentCommand::redo() {
    // Only the first redo records the selections: the one before apply, and the one apply left
    // behind. Later redos restore that recorded after-selection, because some applies do not
    // select at all (remove, move).
    if (!done_once_) selection_before_ = doc_.selected_id();
    apply();
    if (!done_once_) {
        selection_after_ = doc_.selected_id();
        done_once_ = true;
    } else {
        doc_.set_selected(selection_after_);
    }
}

void DocumentCommand::undo() {
    // Reverts first, so the selection restored next names a brick that is back in the page;
    // set_selected ignores a brick that is not in the page.
    revert();
    doc_.set_selected(selection_before_);
}

// The steps reach Document only through these forwards. Document's primitives ignore ids that are
// no longer in the tree.
void DocumentCommand::insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child) {
    doc_.insert(parent, slot, index, std::move(child));
}
DetachedSubtree DocumentCommand::take(BrickId child) { return doc_.take(child); }
void DocumentCommand::move_within(BrickId child, std::size_t index) { doc_.move_within(child, index); }
void DocumentCommand::move_to_slot(BrickId child, BrickId parent, const std::string& slot, std::size_t index) {
    doc_.move_to_slot(child, parent, slot, index);
}
void DocumentCommand::write_prop(BrickId brick, const std::string& key, const std::string& value) {
    doc_.write_prop(brick, key, value);
}
DetachedSubtree DocumentCommand::swap_root(DetachedSubtree root) { return doc_.swap_root(std::move(root)); }
void DocumentCommand::select(BrickId brick) { doc_.set_selected(brick); }
void DocumentCommand::write_collapsed(const std::vector<BrickId>& bricks, bool collapsed) {
    doc_.write_collapsed(bricks, collapsed);
}
void DocumentCommand::write_disabled(BrickId brick, bool disabled) { doc_.write_disabled(brick, disabled); }
void DocumentCommand::write_comment(BrickId brick, const std::string& text) { doc_.write_comment(brick, text); }

// ---- InsertBrickCommand ----

InsertBrickCommand::InsertBrickCommand(Document& doc, BrickId parent, std::string slot, std::size_t index,
                                       DetachedSubtree subtree, BrickId select, const QString& text)
    : DocumentCommand(doc, text),
      parent_(parent),
      slot_(std::move(slot)),
      index_(index),
      brick_(subtree.id()),
      subtree_(std::move(subtree)),
      select_(select) {}

void InsertBrickCommand::apply() {
    // Moves the held subtree into the page, which leaves subtree_ empty until revert takes it
    // back. Selecting select_ here makes it the selection the first redo records.
    insert(parent_, slot_, index_, std::move(subtree_));
    select(select_);
}

void InsertBrickCommand::revert() {
    // If the brick is gone, take yields nothing and subtree_ stays empty; a later apply then
    // inserts nothing, because Document::insert ignores an empty child.
    if (DetachedSubtree taken = take(brick_)) subtree_ = std::move(taken);
}

// ---- RemoveBrickCommand ----

RemoveBrickCommand::RemoveBrickCommand(Document& doc, BrickId brick)
    : DocumentCommand(doc, QStringLiteral("删除积木")), brick_(brick), index_(0) {
    // The place is recorded now, before the brick leaves, so revert can put it back under the same
    // parent, in the same slot, at the same index.
    const Brick& b = doc.bricks().at(brick);
    parent_ = b.parent;
    slot_ = doc.bricks().parent_slot_name(b);
    index_ = doc.bricks().index_in_parent(b);
}

void RemoveBrickCommand::apply() {
    // take returns nothing for the root or for a brick that is gone; removed_ is then left as it
    // was.
    if (DetachedSubtree taken = take(brick_)) removed_ = std::move(taken);
}

// The siblings closed up when the brick was taken, so inserting at the old index puts the brick
// back between the same neighbours.
void RemoveBrickCommand::revert() { insert(parent_, slot_, index_, std::move(removed_)); }

// ---- MoveBrickCommand ----

MoveBrickCommand::MoveBrickCommand(Document& doc, BrickId brick, std::size_t to)
    : DocumentCommand(doc, QStringLiteral("移动积木")),
      brick_(brick),
      from_(doc.bricks().index_in_parent(doc.bricks().at(brick))),
      to_(to) {}

// to_ and from_ were both read when the step was made, so undo returns the brick to where it stood
// before the first redo.
void MoveBrickCommand::apply() { move_within(brick_, to_); }
void MoveBrickCommand::revert() { move_within(brick_, from_); }

// ---- MoveToCommand ----

MoveToCommand::MoveToCommand(Document& doc, BrickId brick, BrickId parent, std::string slot, std::size_t index)
    : DocumentCommand(doc, QStringLiteral("移动积木")),
      brick_(brick),
      from_parent_(doc.bricks().at(brick).parent),
      from_slot_(doc.bricks().parent_slot_name(doc.bricks().at(brick))),
      from_index_(doc.bricks().index_in_parent(doc.bricks().at(brick))),
      to_parent_(parent),
      to_slot_(std::move(slot)),
      to_index_(index) {}

// to_index_ counts the children of the target slot without the brick, as the constructor requires.
void MoveToCommand::apply() { move_to_slot(brick_, to_parent_, to_slot_, to_index_); }
// from_index_ was the brick's index in its old slot. Once the brick is taken out, its old siblings
// stand as they did before, so the same index puts it back.
void MoveToCommand::revert() { move_to_slot(brick_, from_parent_, from_slot_, from_index_); }

// ---- SetPropCommand ----

SetPropCommand::SetPropCommand(Document& doc, BrickId brick, std::string key, std::string value, int burst)
    : DocumentCommand(doc, QStringLiteral("修改属性")),
      brick_(brick),
      key_(std::move(key)),
      after_(std::move(value)),
      burst_(burst) {
    // A missing property is taken as the empty text, so undo writes an empty value rather than
    // removing the key.
    const std::string* stored = doc.bricks().at(brick).prop(key_);
    before_ = stored ? *stored : std::string();
}

bool SetPropCommand::mergeWith(const QUndoCommand* other) {
    // QUndoStack merges only steps with the same non-negative id, and among these steps only
    // SetPropCommand returns 1, so the cast holds.
    const auto* next = static_cast<const SetPropCommand*>(other);
    // The same burst is not enough on its own: a burst that spans two fields or two bricks still
    // starts a new step.
    if (next->brick_ != brick_ || next->key_ != key_ || next->burst_ != burst_) return false;
    // This step keeps its before_ and takes the newer after_, so one undo returns to the value
    // before the burst. For example, "3" typed to "34" and back to "3" ends with after_ equal to
    // before_.
    after_ = next->after_;
    // Typed back to where the burst began: the step is no step at all.
    setObsolete(after_ == before_);
    return true;
}

void SetPropCommand::apply() { write_prop(brick_, key_, after_); }
void SetPropCommand::revert() { write_prop(brick_, key_, before_); }

// ---- FoldCommand ----

FoldCommand::FoldCommand(Document& doc, std::vector<BrickId> bricks, bool collapsed, const QString& text)
    : DocumentCommand(doc, text), bricks_(std::move(bricks)), collapsed_(collapsed) {}

void FoldCommand::apply() {
    write_collapsed(bricks_, collapsed_);
    // Only folding can hide the selection. It moves to the outermost folded ancestor, and the
    // first redo records that as the after-selection.
    if (collapsed_) select(doc_.shown_in_place_of(doc_.selected_id()));
}

// bricks_ holds only cards that differed from collapsed_ when the step was planned, so flipping
// them back restores the old folds exactly.
void FoldCommand::revert() { write_collapsed(bricks_, !collapsed_); }

// ---- SwitchOffCommand ----

SwitchOffCommand::SwitchOffCommand(Document& doc, BrickId brick, bool disabled)
    : DocumentCommand(doc, disabled ? QStringLiteral("停用积木") : QStringLiteral("启用积木")),
      brick_(brick),
      disabled_(disabled) {}

void SwitchOffCommand::apply() { write_disabled(brick_, disabled_); }
void SwitchOffCommand::revert() { write_disabled(brick_, !disabled_); }

// ---- SetCommentCommand ----

namespace {
QString comment_step(const std::string& before, const std::string& after) {
    // Names the step for what it does: an empty old comment means adding, an empty new one means
    // removing, anything else means editing.
    if (before.empty()) return QStringLiteral("添加注释");
    return after.empty() ? QStringLiteral("删除注释") : QStringLiteral("修改注释");
}
}  // namespace

SetCommentCommand::SetCommentCommand(Document& doc, BrickId brick, std::string text)
    : DocumentCommand(doc, {}), brick_(brick), after_(std::move(text)) {
    const std::string* stored = doc.bricks().comment(doc.bricks().at(brick));
    before_ = stored ? *stored : std::string();
    // The step's text depends on before_, so it is set here after before_ is read, not in the base
    // constructor.
    setText(comment_step(before_, after_));
}

void SetCommentCommand::apply() { write_comment(brick_, after_); }
void SetCommentCommand::revert() { write_comment(brick_, before_); }

// ---- ReplaceRootCommand ----

ReplaceRootCommand::ReplaceRootCommand(Document& doc, DetachedSubtree root, const QString& text)
    : DocumentCommand(doc, text), new_root_(std::move(root)) {}

void ReplaceRootCommand::apply() {
    // The displaced tree is kept as old_root_. An empty new_root_ makes swap_root change nothing
    // and return nothing, which leaves old_root_ as it was.
    if (DetachedSubtree old = swap_root(std::move(new_root_))) old_root_ = std::move(old);
}

void ReplaceRootCommand::revert() {
    // The tree swapped out on undo becomes new_root_ again, ready for the next redo.
    if (DetachedSubtree replaced = swap_root(std::move(old_root_))) new_root_ = std::move(replaced);
}

}  // namespace tovani
