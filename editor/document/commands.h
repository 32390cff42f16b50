#pragma once
// The document's undo steps. Each remembers just enough to go both ways
// (the bricks it moves are held, never copied) and the selection before and
// after, so an undo gives back the tree and the selection exactly.

#include <string>

#include <QUndoCommand>

#include "editor/core/brick.h"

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
    void insert(Brick& parent, const std::string& slot, std::size_t index, BrickPtr child);
    BrickPtr take(Brick& child);
    void move_within(Brick& child, std::size_t index);
    void move_to_slot(Brick& child, Brick& parent, const std::string& slot, std::size_t index);
    void write_prop(Brick& brick, const std::string& key, const std::string& value);
    void swap_root(BrickPtr root);
    void select(Brick& brick);

    Document& doc_;

private:
    BrickPtr selection_before_;
    BrickPtr selection_after_;
    bool done_once_ = false;
};

// A new subtree at a place in a slot, its brick selected.
class InsertBrickCommand : public DocumentCommand {
public:
    InsertBrickCommand(Document& doc, BrickPtr parent, std::string slot, std::size_t index, BrickPtr subtree,
                       BrickPtr select, const QString& text = QStringLiteral("添加积木"));

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr parent_;
    std::string slot_;
    std::size_t index_;
    BrickPtr subtree_;
    BrickPtr select_;
};

class RemoveBrickCommand : public DocumentCommand {
public:
    RemoveBrickCommand(Document& doc, BrickPtr brick);

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr brick_;
    BrickPtr parent_;
    std::string slot_;
    std::size_t index_;
};

// A brick to another place among its siblings.
class MoveBrickCommand : public DocumentCommand {
public:
    MoveBrickCommand(Document& doc, BrickPtr brick, std::size_t to);

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr brick_;
    std::size_t from_;
    std::size_t to_;
};

// A brick with its subtree into another place, in its slot or another one.
class MoveToCommand : public DocumentCommand {
public:
    // `index` counts the children of the target slot without the brick.
    MoveToCommand(Document& doc, BrickPtr brick, BrickPtr parent, std::string slot, std::size_t index);

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr brick_;
    BrickPtr from_parent_;
    std::string from_slot_;
    std::size_t from_index_;
    BrickPtr to_parent_;
    std::string to_slot_;
    std::size_t to_index_;
};

class SetPropCommand : public DocumentCommand {
public:
    // `burst` >= 0 lets later keystrokes of the same burst merge into this step.
    SetPropCommand(Document& doc, BrickPtr brick, std::string key, std::string value, int burst);

    int id() const override { return burst_ >= 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr brick_;
    std::string key_;
    std::string before_;
    std::string after_;
    int burst_;
};

// A whole new tree (clear, open, the sample page).
class ReplaceRootCommand : public DocumentCommand {
public:
    ReplaceRootCommand(Document& doc, BrickPtr root, const QString& text);

protected:
    void apply() override;
    void revert() override;

private:
    BrickPtr new_root_;
    BrickPtr old_root_;
};

}  // namespace tovani
