#pragma once
// The document: the page being edited and everything about it that outlives
// a view. It owns the brick tree, the selection, the undo history and the
// clean state; the page builder (editor/page) generates the page from it.
//
// Only the document changes the tree. Every edit becomes an undo command that
// calls the document's primitive operations (insert, take, move, set a
// property, replace the root), and each primitive tells the views what
// changed through a signal. Views read the tree and call the edit methods,
// nothing else.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMetaType>

#include <QObject>
#include <QString>
#include <QUndoStack>

#include "editor/core/brick_tree.h"
#include "editor/projects/project_format.h"

class QTimer;

namespace tovani {

class SaveJob;

class Document : public QObject {
    Q_OBJECT

public:
    // `catalogue` must outlive the document.
    explicit Document(const Catalogue& catalogue, QObject* parent = nullptr);
    ~Document() override;

    const BrickTree& tree() const { return tree_; }
    const BrickReader& bricks() const { return tree_.bricks(); }
    const Catalogue& catalogue() const { return tree_.catalogue(); }
    // Storage pages edits let go, for the page builder to release off this thread.
    std::vector<std::shared_ptr<const BrickPage>> take_released() { return tree_.take_released(); }
    const Brick& root() const { return tree_.root(); }
    BrickId root_id() const { return tree_.root_id(); }
    const Brick& selected() const { return tree_.selected(); }
    BrickId selected_id() const { return tree_.selected_id(); }
    // The brick `id` names while it is part of the page, else nullptr: what a
    // view kept of a brick that left (an undo, a new tree) names nothing.
    const Brick* in_page(BrickId id) const { return tree_.contains(id) ? tree_.find(id) : nullptr; }

    QUndoStack* undo_stack() { return &undo_stack_; }
    // Whether the tree differs from what was last opened or saved (or from
    // the fresh page), folds opened to show a brick included.
    bool is_modified() const { return !undo_stack_.isClean() || folds_opened_; }

    // ---- making bricks for the document, out of the page ----
    // Bricks of a read (a project, a journal) on a worker go to batches from here.
    BrickStore::BatchMaker batch_maker() const { return tree_.bricks_maker(); }
    // The read bricks join the storage, out of the page, for replace_root.
    DetachedSubtree adopt(ReadBricks read) { return tree_.adopt(std::move(read.batch), read.root); }
    BrickBuilder<BrickStore> builder() { return tree_.builder(); }
    DetachedSubtree detached(BrickId made) { return tree_.detached(made); }

    // ---- edits: each one is one undo step; a brick that is not part of the page changes nothing ----
    // A failure to create the brick changes nothing and is reported through
    // editFailed; a placement that does not fit through refused.
    // Into gap `gap` of the slot (0 before the first child), else at its end.
    void add_to_slot(BrickId parent, const std::string& slot, const std::string& btype,
                     std::optional<std::size_t> gap = std::nullopt);
    void add_to_selected(const std::string& btype);
    void remove(BrickId brick);  // not the root
    void move(BrickId brick, int delta);
    // Moves `brick` with its subtree into gap `gap` of `slot` of `target`
    // (0 before the first child). Nothing happens where it may not land
    // (brick_moves.h) or where it already is; returns whether it moved.
    bool move_to(BrickId brick, BrickId target, const std::string& slot, std::size_t gap);
    // Puts a pasted brick (made by this document's builder, out of the page)
    // by smart placement; one that finds no place is refused with a notice.
    void paste(DetachedSubtree brick);
    // A copy of `brick` right after it in its slot, selected. Not the root.
    void duplicate(BrickId brick);

    enum class PropEdit {
        Typing,  // consecutive keystrokes in one entry merge into one step
        Choice,  // a drop-down choice or a colour: a step of its own
    };
    void set_prop(BrickId brick, const std::string& key, const std::string& value, PropEdit how);
    // The next keystroke starts a new step (an entry lost the focus).
    void end_typing_burst() { ++typing_burst_; }

    // Replaces the whole tree (clear, open, the sample page) as one step
    // named `step`. The new root is selected.
    void replace_root(DetachedSubtree root, const QString& step);

    // ---- the project's file ----
    // The file the page was opened from or last saved to; empty for none.
    const QString& file_name() const { return file_name_; }
    void set_file_name(const QString& path);
    // Writes the page to `path` from a frozen copy, a large page on a worker
    // so the window goes on meanwhile (saveProgress says how far). `done`
    // gets an empty text, or why nothing was saved. A saved file becomes the
    // document's file, and the document is clean unless it changed meanwhile.
    // A save asked for while one is under way waits for it first.
    using SaveDone = std::function<void(const QString& failure)>;
    void save_to(const QString& path, SaveDone done);
    bool saving() const { return save_ != nullptr; }
    // Returns once no save is under way; the event loop runs meanwhile.
    void finish_saving();
    // The marks of a card; the page's own card has none. Folding a card that
    // holds the selection selects the card.
    void set_collapsed(BrickId brick, bool collapsed);
    void set_disabled(BrickId brick, bool disabled);
    // An empty note takes the note away.
    void set_comment(BrickId brick, const std::string& text);
    // Every card with slots but the page's, folded or unfolded as one step
    // that keeps just the cards it changed.
    void collapse_all();
    void expand_all();

    // ---- not undo steps ----
    void select(BrickId brick);
    // Unfolds the cards around `brick` so that its card can be shown (find,
    // Ctrl+End, a paste, a jump to a warning; after every undo and redo for
    // the selection). Not a step of its own: it happens while undoing too,
    // and going back would hide what was just sought. The document counts
    // as changed until the next save or open.
    void open_folds_around(BrickId brick);
    // The outermost folded card around `brick`, or `brick` when none is:
    // the card that shows in its place.
    BrickId shown_in_place_of(BrickId brick) const;
    // The tree is what is on disk now (after a save or an open).
    void mark_clean();
    // A fresh page with an empty history, clean.
    void start_fresh();
    // An edit a view could not start (a clipboard without a brick), told
    // like the document's own refusals.
    void refuse(const QString& title, const QString& text) { Q_EMIT refused(title, text); }

Q_SIGNALS:
    // The children of `slot` of `parent` changed; a null parent means the
    // whole tree was replaced.
    void treeChanged(tovani::BrickId parent, const QString& slot);
    // `brick` and its subtree left the tree (removed, cut, an insert undone);
    // the history may bring them back. Sent before the treeChanged of its slot.
    void brickTaken(tovani::BrickId brick);
    void selectionChanged(tovani::BrickId from, tovani::BrickId to);
    void propertyChanged(tovani::BrickId brick, const QString& key);
    // Cards folded or unfolded (many at once for 全部折叠 and 全部展开).
    void foldChanged(const std::vector<tovani::BrickId>& bricks);
    // open_folds_around unfolded cards so that `brick` can show.
    void foldsOpened(tovani::BrickId brick);
    void commentChanged(tovani::BrickId brick);
    // Switched off or on: the page changes as if it came or went.
    void disabledChanged(tovani::BrickId brick);
    void modifiedChanged(bool modified);
    // The project's file changed (empty: none).
    void fileNameChanged(const QString& path);
    // How much of the page a save under way has written, 0–100.
    void saveProgress(int percent);
    // An edit that found no place (an information box).
    void refused(const QString& title, const QString& text);
    // An edit that failed before it changed anything.
    void editFailed(const QString& message);

private:
    friend class DocumentCommand;

    // The primitives the commands run; each emits what it changed, and does
    // nothing for a brick that is gone.
    void insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child);
    DetachedSubtree take(BrickId child);
    void move_within(BrickId child, std::size_t index);
    void move_to_slot(BrickId child, BrickId parent, const std::string& slot, std::size_t index);
    void write_prop(BrickId brick, const std::string& key, const std::string& value);
    DetachedSubtree swap_root(DetachedSubtree root);
    void set_selected(BrickId brick);
    void write_collapsed(const std::vector<BrickId>& bricks, bool collapsed);
    void write_disabled(BrickId brick, bool disabled);
    void write_comment(BrickId brick, const std::string& text);
    // Every card with slots but the page's that is not `collapsed` yet.
    std::vector<BrickId> cards_to_fold(bool collapsed) const;
    void fold_all(bool collapsed);
    void update_modified();

    // At the end of the insertion's slot, or at `gap` in it.
    void push_insertion(Insertion insertion, const QString& step = QStringLiteral("添加积木"),
                        std::optional<std::size_t> gap = std::nullopt);

    // Every primitive counts here, so a save knows whether the page changed
    // while it was written.
    void changed() { ++changes_; }
    void save_ended(const QString& path, std::uint64_t changes, std::uint64_t file_epoch, const SaveDone& done,
                    const std::string& failure);

    BrickTree tree_;
    QUndoStack undo_stack_;
    int typing_burst_ = 0;
    std::uint64_t changes_ = 0;
    QString file_name_;
    std::uint64_t file_epoch_ = 0;  // counts the file's changes
    std::unique_ptr<SaveJob> save_;
    QTimer* save_ticker_ = nullptr;
    bool folds_opened_ = false;  // by open_folds_around, since the last save or open
    bool modified_ = false;      // as last told
};

}  // namespace tovani

Q_DECLARE_METATYPE(tovani::BrickId)
