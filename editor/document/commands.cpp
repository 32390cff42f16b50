#include "editor/document/commands.h"

#include "editor/document/document.h"

namespace tovani {

// ---- DocumentCommand ----

DocumentCommand::DocumentCommand(Document& doc, const QString& text) : QUndoCommand(text), doc_(doc) {}

void DocumentCommand::redo() {
    if (!done_once_) selection_before_ = doc_.selected().shared_from_this();
    apply();
    if (!done_once_) {
        selection_after_ = doc_.selected().shared_from_this();
        done_once_ = true;
    } else {
        doc_.set_selected(*selection_after_);
    }
}

void DocumentCommand::undo() {
    revert();
    doc_.set_selected(*selection_before_);
}

void DocumentCommand::insert(Brick& parent, const std::string& slot, std::size_t index, BrickPtr child) {
    doc_.insert(parent, slot, index, std::move(child));
}
BrickPtr DocumentCommand::take(Brick& child) { return doc_.take(child); }
void DocumentCommand::move_within(Brick& child, std::size_t index) { doc_.move_within(child, index); }
void DocumentCommand::move_to_slot(Brick& child, Brick& parent, const std::string& slot, std::size_t index) {
    doc_.move_to_slot(child, parent, slot, index);
}
void DocumentCommand::write_prop(Brick& brick, const std::string& key, const std::string& value) {
    doc_.write_prop(brick, key, value);
}
void DocumentCommand::swap_root(BrickPtr root) { doc_.swap_root(std::move(root)); }
void DocumentCommand::select(Brick& brick) { doc_.set_selected(brick); }

// ---- InsertBrickCommand ----

InsertBrickCommand::InsertBrickCommand(Document& doc, BrickPtr parent, std::string slot, std::size_t index,
                                       BrickPtr subtree, BrickPtr select, const QString& text)
    : DocumentCommand(doc, text),
      parent_(std::move(parent)),
      slot_(std::move(slot)),
      index_(index),
      subtree_(std::move(subtree)),
      select_(std::move(select)) {}

void InsertBrickCommand::apply() {
    insert(*parent_, slot_, index_, subtree_);
    select(*select_);
}

void InsertBrickCommand::revert() { take(*subtree_); }

// ---- RemoveBrickCommand ----

RemoveBrickCommand::RemoveBrickCommand(Document& doc, BrickPtr brick)
    : DocumentCommand(doc, QStringLiteral("删除积木")),
      brick_(std::move(brick)),
      parent_(brick_->parent ? brick_->parent->shared_from_this() : nullptr),
      slot_(brick_->parent_slot.value_or(std::string())),
      index_(brick_->index_in_parent()) {}

void RemoveBrickCommand::apply() { take(*brick_); }

void RemoveBrickCommand::revert() { insert(*parent_, slot_, index_, brick_); }

// ---- MoveBrickCommand ----

MoveBrickCommand::MoveBrickCommand(Document& doc, BrickPtr brick, std::size_t to)
    : DocumentCommand(doc, QStringLiteral("移动积木")), brick_(std::move(brick)), from_(brick_->index_in_parent()), to_(to) {}

void MoveBrickCommand::apply() { move_within(*brick_, to_); }

void MoveBrickCommand::revert() { move_within(*brick_, from_); }

// ---- MoveToCommand ----

MoveToCommand::MoveToCommand(Document& doc, BrickPtr brick, BrickPtr parent, std::string slot, std::size_t index)
    : DocumentCommand(doc, QStringLiteral("移动积木")),
      brick_(std::move(brick)),
      from_parent_(brick_->parent->shared_from_this()),
      from_slot_(brick_->parent_slot.value_or(std::string())),
      from_index_(brick_->index_in_parent()),
      to_parent_(std::move(parent)),
      to_slot_(std::move(slot)),
      to_index_(index) {}

void MoveToCommand::apply() { move_to_slot(*brick_, *to_parent_, to_slot_, to_index_); }

void MoveToCommand::revert() { move_to_slot(*brick_, *from_parent_, from_slot_, from_index_); }

// ---- SetPropCommand ----

SetPropCommand::SetPropCommand(Document& doc, BrickPtr brick, std::string key, std::string value, int burst)
    : DocumentCommand(doc, QStringLiteral("修改属性")),
      brick_(std::move(brick)),
      key_(std::move(key)),
      after_(std::move(value)),
      burst_(burst) {
    const std::string* stored = brick_->prop(key_);
    before_ = stored ? *stored : std::string();
}

bool SetPropCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetPropCommand*>(other);
    if (next->brick_ != brick_ || next->key_ != key_ || next->burst_ != burst_) return false;
    after_ = next->after_;
    // Typed back to where the burst began: the step is no step at all.
    setObsolete(after_ == before_);
    return true;
}

void SetPropCommand::apply() { write_prop(*brick_, key_, after_); }

void SetPropCommand::revert() { write_prop(*brick_, key_, before_); }

// ---- ReplaceRootCommand ----

ReplaceRootCommand::ReplaceRootCommand(Document& doc, BrickPtr root, const QString& text)
    : DocumentCommand(doc, text), new_root_(std::move(root)), old_root_(doc.root_brick()) {}

void ReplaceRootCommand::apply() { swap_root(new_root_); }

void ReplaceRootCommand::revert() { swap_root(old_root_); }

}  // namespace tovani
