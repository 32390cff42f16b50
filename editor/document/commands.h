#pragma once
// The document's undo steps. Each remembers just enough to go both ways: the
// bricks it names by id, and a subtree it took out of the page held by its
// handle (never copied), and the selection before and after, so an undo
// gives back the tree and the selection exactly. A step whose brick is gone
// (the history no longer leads to it) does nothing.

#include <string>
#include <vector>

#include <QUndoCommand>

#include "editor/core/brick_id.h"
#include "editor/core/detached_subtree.h"

namespace tovani {

class Document;

// The base of every step: keeps the selection on both sides and lets the
// steps reach the document's primitives.
class DocumentCommand : public QUndoCommand {
public:
    DocumentCommand(Document& doc, const QString& text);

    void undo() final;
    void redo() final;

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;

    // The document's primitives, for the steps.
    void insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child);
    DetachedSubtree take(BrickId child);
    void move_within(BrickId child, std::size_t index);
    void move_to_slot(BrickId child, BrickId parent, const std::string& slot, std::size_t index);
    void write_prop(BrickId brick, const std::string& key, const std::string& value);
    DetachedSubtree swap_root(DetachedSubtree root);
    void select(BrickId brick);
    void write_collapsed(const std::vector<BrickId>& bricks, bool collapsed);
    void write_disabled(BrickId brick, bool disabled);
    void write_comment(BrickId brick, const std::string& text);

    Document& doc_;

private:
    BrickId selection_before_;
    BrickId selection_after_;
    bool done_once_ = false;
};

// A new subtree at a place in a slot, its brick selected.
class InsertBrickCommand : public DocumentCommand {
public:
    InsertBrickCommand(Document& doc, BrickId parent, std::string slot, std::size_t index, DetachedSubtree subtree,
                       BrickId select, const QString& text = QStringLiteral("添加积木"));

protected:
    void apply() override;
    void revert() override;

private:
    BrickId parent_;
    std::string slot_;
    std::size_t index_;
    BrickId brick_;            // the top of the subtree
    DetachedSubtree subtree_;  // held while it is out of the page
    BrickId select_;
};

class RemoveBrickCommand : public DocumentCommand {
public:
    RemoveBrickCommand(Document& doc, BrickId brick);

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    DetachedSubtree removed_;  // held while it is out of the page
    BrickId parent_;
    std::string slot_;
    std::size_t index_;
};

// A brick to another place among its siblings.
class MoveBrickCommand : public DocumentCommand {
public:
    MoveBrickCommand(Document& doc, BrickId brick, std::size_t to);

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    std::size_t from_;
    std::size_t to_;
};

// A brick with its subtree into another place, in its slot or another one.
class MoveToCommand : public DocumentCommand {
public:
    // `index` counts the children of the target slot without the brick.
    MoveToCommand(Document& doc, BrickId brick, BrickId parent, std::string slot, std::size_t index);

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    BrickId from_parent_;
    std::string from_slot_;
    std::size_t from_index_;
    BrickId to_parent_;
    std::string to_slot_;
    std::size_t to_index_;
};

class SetPropCommand : public DocumentCommand {
public:
    // `burst` >= 0 lets later keystrokes of the same burst merge into this step.
    SetPropCommand(Document& doc, BrickId brick, std::string key, std::string value, int burst);

    int id() const override { return burst_ >= 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    std::string key_;
    std::string before_;
    std::string after_;
    int burst_;
};

// Cards folded or unfolded, one or many (全部折叠): just the cards it
// changed, all to one side. A selection the fold hides goes to the card
// that shows in its place.
class FoldCommand : public DocumentCommand {
public:
    FoldCommand(Document& doc, std::vector<BrickId> bricks, bool collapsed, const QString& text);

protected:
    void apply() override;
    void revert() override;

private:
    std::vector<BrickId> bricks_;
    bool collapsed_;
};

class SwitchOffCommand : public DocumentCommand {
public:
    SwitchOffCommand(Document& doc, BrickId brick, bool disabled);

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    bool disabled_;
};

class SetCommentCommand : public DocumentCommand {
public:
    SetCommentCommand(Document& doc, BrickId brick, std::string text);

protected:
    void apply() override;
    void revert() override;

private:
    BrickId brick_;
    std::string before_;
    std::string after_;
};

// A whole new tree (clear, open, the sample page).
class ReplaceRootCommand : public DocumentCommand {
public:
    ReplaceRootCommand(Document& doc, DetachedSubtree root, const QString& text);

protected:
    void apply() override;
    void revert() override;

private:
    DetachedSubtree new_root_;  // held while it is not the page
    DetachedSubtree old_root_;  // held while it is not the page
};

}  // namespace tovani
