/*
 * Carries out the page's edits as undoable steps and gives those steps the primitives they run. A
 * public edit checks that its bricks are in the page and plans the change through the tree or
 * brick_moves.h. It reports a refused plan through a signal; otherwise it pushes a command onto
 * undo_stack_, whose redo and undo then call the primitives at the end. Each primitive changes
 * tree_, calls changed() and emits a signal naming the slot, property or bricks it touched. Folds
 * that hide the selection are opened outside the history, and the modified flag is recomputed both
 * when the stack's clean state changes and when such folds are opened.
 */
#include "editor/document/document.h"

#include <algorithm>

#include "editor/core/brick_moves.h"
#include "editor/core/errors.h"
#include "editor/document/commands.h"
#include "editor/document/save_job.h"

namespace tovani {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Document::Document(const Catalogue& catalogue, QObject* parent)
    : QObject(parent), tree_(catalogue), undo_stack_(this) {
    // Lets BrickId travel through queued signal connections.
    qRegisterMetaType<BrickId>();
    connect(&undo_stack_, &QUndoStack::cleanChanged, this, [this] { update_modified(); });
    // Whatever the history brings back or makes is shown, folded cards around it or not.
    connect(&undo_stack_, &QUndoStack::indexChanged, this, [this] { open_folds_around(tree_.selected_id()); });
}

Document::~Document() {
    // A save under way finishes its file first.
    save_.reset();
    // Commands refer back to the document; they go first.
    undo_stack_.clear();
}

// ---- edits ----

void Document::push_insertion(Insertion insertion, const QString& step, std::optional<std::size_t> gap) {
    const BrickId parent = insertion.parent;
    // The planned slot must exist on the parent; its size is the position that appends.
    const std::size_t end = tree_.at(parent).slot(insertion.slot)->size();
    // A gap past the end is clamped: with 3 children, gap 7 inserts at index 3, and no gap at all
    // appends.
    const std::size_t index = gap ? std::min(*gap, end) : end;
    undo_stack_.push(new InsertBrickCommand(*this, parent, insertion.slot, index, std::move(insertion.subtree),
                                            insertion.select, step));
}

void Document::add_to_slot(BrickId parent, const std::string& slot, const std::string& btype,
                           std::optional<std::size_t> gap) {
    // A parent outside the page is ignored without a message.
    if (!in_page(parent)) return;
    std::optional<Insertion> plan;
    try {
        plan = tree_.plan_add_to_slot(parent, slot, btype);
    } catch (const TovaniError& e) {
        // A planning error becomes an editFailed message, and no step is pushed.
        Q_EMIT editFailed(QStringLiteral("没有添加积木：") + QString::fromUtf8(e.what()));
        return;
    }
    push_insertion(std::move(*plan), QStringLiteral("添加积木"), gap);
}

void Document::add_to_selected(const std::string& btype) {
    std::optional<PlacementPlan> plan;
    try {
        plan = tree_.plan_add_to_selected(btype);
    } catch (const TovaniError& e) {
        Q_EMIT editFailed(QStringLiteral("没有添加积木：") + QString::fromUtf8(e.what()));
        return;
    }
    // The plan is either a Notice, shown through refused, or an Insertion to push.
    if (auto* notice = std::get_if<Notice>(&*plan)) {
        Q_EMIT refused(qs(notice->title), qs(notice->text));
        return;
    }
    push_insertion(std::get<Insertion>(std::move(*plan)));
}

void Document::remove(BrickId brick) {
    const Brick* b = in_page(brick);
    // The root has no parent, so it cannot be removed.
    if (!b || !b->parent) return;
    undo_stack_.push(new RemoveBrickCommand(*this, brick));
}

void Document::move(BrickId brick, int delta) {
    const Brick* b = in_page(brick);
    if (!b) return;
    // A step is pushed only when moved_index yields a place to move to.
    if (const auto to = moved_index(bricks(), *b, delta)) undo_stack_.push(new MoveBrickCommand(*this, brick, *to));
}

bool Document::move_to(BrickId brick, BrickId target, const std::string& slot, std::size_t gap) {
    const Brick* b = in_page(brick);
    const Brick* t = in_page(target);
    if (!b || !t) return false;
    const std::optional<Landing> landing = plan_move(catalogue(), bricks(), *b, *t, slot, gap);
    // The return value tells the caller whether a step was pushed.
    if (!landing) return false;
    undo_stack_.push(new MoveToCommand(*this, brick, landing->parent, landing->slot, landing->index));
    return true;
}

void Document::paste(DetachedSubtree brick) {
    // An empty subtree does nothing.
    if (!brick) return;
    std::optional<PlacementPlan> plan;
    try {
        plan = tree_.plan_paste(std::move(brick));
    } catch (const TovaniError& e) {
        Q_EMIT refused(QStringLiteral("粘贴"), QStringLiteral("剪贴板里不是积木：") + QString::fromUtf8(e.what()));
        return;
    }
    if (auto* notice = std::get_if<Notice>(&*plan)) {
        Q_EMIT refused(qs(notice->title), qs(notice->text));
        return;
    }
    push_insertion(std::get<Insertion>(std::move(*plan)), QStringLiteral("粘贴积木"));
}

void Document::duplicate(BrickId brick) {
    const Brick* b = in_page(brick);
    if (!b || !b->parent) return;
    const BrickId parent = b->parent;
    const std::string slot = bricks().parent_slot_name(*b);
    // The copy goes right after the original: a brick at index 2 gets its copy at index 3.
    const std::size_t index = bricks().index_in_parent(*b) + 1;
    DetachedSubtree copy = tree_.detached(tree_.builder().copy(bricks(), brick));
    // The id is read before copy is moved into the command.
    const BrickId select = copy.id();
    undo_stack_.push(new InsertBrickCommand(*this, parent, slot, index, std::move(copy), select,
                                            QStringLiteral("创建副本")));
}

void Document::set_prop(BrickId brick, const std::string& key, const std::string& value, PropEdit how) {
    // No edit reaches a brick outside the tree: the history may bring it
    // back, and then with the values it had.
    const Brick* b = in_page(brick);
    if (!b) return;
    const std::string* stored = b->prop(key);
    // An unchanged value pushes nothing, while a missing property always pushes a step, even for
    // the empty text.
    if (stored && *stored == value) return;
    // Only typing edits carry the current burst and so may merge; -1 keeps any other edit a step
    // of its own.
    undo_stack_.push(new SetPropCommand(*this, brick, key, value, how == PropEdit::Typing ? typing_burst_ : -1));
}

void Document::replace_root(DetachedSubtree root, const QString& step) {
    undo_stack_.push(new ReplaceRootCommand(*this, std::move(root), step));
}

void Document::select(BrickId brick) {
    // Only bricks in the page can be selected; selecting is not an undo step.
    if (in_page(brick)) set_selected(brick);
}

void Document::mark_clean() {
    // Folds opened by open_folds_around change the tree outside the history, so their mark is
    // reset together with the clean state.
    undo_stack_.setClean();
    folds_opened_ = false;
    update_modified();
}

void Document::start_fresh() {
    // The history is cleared first, because its steps name bricks of the old tree.
    undo_stack_.clear();
    // A direct swap, not a step: the old tree it returns is dropped here, so nothing can bring it
    // back.
    swap_root(tree_.create("page"));
    folds_opened_ = false;
    update_modified();
}

void Document::update_modified() {
    // Emits only when the flag actually changes.
    if (modified_ == is_modified()) return;
    modified_ = is_modified();
    Q_EMIT modifiedChanged(modified_);
}

// ---- the marks of cards ----

void Document::set_collapsed(BrickId brick, bool collapsed) {
    const Brick* b = in_page(brick);
    // The root cannot fold, and a card already in the wanted state pushes nothing.
    if (!b || !b->parent || b->collapsed == collapsed) return;
    undo_stack_.push(new FoldCommand(*this, {brick}, collapsed,
                                     collapsed ? QStringLiteral("折叠积木") : QStringLiteral("展开积木")));
}

void Document::set_disabled(BrickId brick, bool disabled) {
    const Brick* b = in_page(brick);
    // The same guards as folding: not the root, and no step when nothing would change.
    if (!b || !b->parent || b->disabled == disabled) return;
    undo_stack_.push(new SwitchOffCommand(*this, brick, disabled));
}

void Document::set_comment(BrickId brick, const std::string& text) {
    const Brick* b = in_page(brick);
    if (!b || !b->parent) return;
    const std::string* stored = bricks().comment(*b);
    // No stored comment counts as the empty text, so clearing a comment that does not exist pushes
    // nothing.
    if ((stored ? *stored : std::string()) == text) return;
    undo_stack_.push(new SetCommentCommand(*this, brick, text));
}

std::vector<BrickId> Document::cards_to_fold(bool collapsed) const {
    // Down the whole tree with a stack of its own: a page may be deep.
    std::vector<BrickId> found;
    std::vector<const Brick*> stack{&root()};
    while (!stack.empty()) {
        const Brick* b = stack.back();
        stack.pop_back();
        bool has_slots = false;
        // A brick counts as a foldable card if it has any slot at all, even an empty one.
        for (const BrickSlot& slot : b->slots) {
            has_slots = true;
            for (BrickId child : slot.children) stack.push_back(&tree_.at(child));
        }
        // The root is never listed, and cards already in the wanted state are left out, so the
        // step reverses only what it changed.
        if (b->parent && has_slots && b->collapsed != collapsed) found.push_back(b->id);
    }
    return found;
}

void Document::fold_all(bool collapsed) {
    std::vector<BrickId> cards = cards_to_fold(collapsed);
    // With nothing to change, no empty step is pushed.
    if (cards.empty()) return;
    undo_stack_.push(new FoldCommand(*this, std::move(cards), collapsed,
                                     collapsed ? QStringLiteral("全部折叠") : QStringLiteral("全部展开")));
}

void Document::collapse_all() { fold_all(true); }
void Document::expand_all() { fold_all(false); }

BrickId Document::shown_in_place_of(BrickId brick) const {
    const Brick* b = tree_.find(brick);
    // An unknown id maps to itself.
    if (!b) return brick;
    BrickId shown = brick;
    // Walks up to the root, overwriting shown at each folded ancestor, so the outermost one wins:
    // with A folded above B folded above C, C is shown as A.
    for (const Brick* up = bricks().parent_of(*b); up; up = bricks().parent_of(*up))
        if (up->collapsed) shown = up->id;
    return shown;
}

void Document::open_folds_around(BrickId brick) {
    const Brick* b = in_page(brick);
    if (!b) return;
    std::vector<BrickId> folded;
    // Every folded ancestor is unfolded, not just the outermost one, so the brick itself becomes
    // visible.
    for (const Brick* up = bricks().parent_of(*b); up; up = bricks().parent_of(*up))
        if (up->collapsed) folded.push_back(up->id);
    if (folded.empty()) return;
    // Written directly rather than pushed, so the change stays outside the history; folds_opened_
    // records it before update_modified recomputes the flag.
    write_collapsed(folded, false);
    folds_opened_ = true;
    update_modified();
    Q_EMIT foldsOpened(brick);
}

// ---- primitives ----

void Document::insert(BrickId parent, const std::string& slot, std::size_t index, DetachedSubtree child) {
    // An unknown parent or an empty subtree is ignored; this is how a step whose brick is gone
    // does nothing.
    if (!tree_.find(parent) || !child) return;
    tree_.insert(parent, slot, index, std::move(child));
    changed();
    Q_EMIT treeChanged(parent, qs(slot));
}

DetachedSubtree Document::take(BrickId child) {
    const Brick* brick = tree_.find(child);
    // The root and unknown ids give an empty subtree.
    if (!brick || !brick->parent) return {};
    const BrickId parent = brick->parent;
    const std::string slot = bricks().parent_slot_name(*brick);
    // Taking may move the selection off the taken subtree, so the old id is kept to report the
    // change.
    const BrickId selected_before = tree_.selected_id();
    DetachedSubtree taken = tree_.take(child);
    changed();
    // brickTaken is emitted before treeChanged, and the selection change comes last.
    Q_EMIT brickTaken(child);
    Q_EMIT treeChanged(parent, qs(slot));
    if (tree_.selected_id() != selected_before) Q_EMIT selectionChanged(selected_before, tree_.selected_id());
    return taken;
}

void Document::move_within(BrickId child, std::size_t index) {
    const Brick* brick = tree_.find(child);
    if (!brick || !brick->parent) return;
    const BrickId parent = brick->parent;
    const std::string slot = bricks().parent_slot_name(*brick);
    // The brick stays in its slot, so the parent and slot read before the move name the only slot
    // that changed.
    tree_.move_within(child, index);
    changed();
    Q_EMIT treeChanged(parent, qs(slot));
}

void Document::move_to_slot(BrickId child, BrickId parent, const std::string& slot, std::size_t index) {
    const Brick* brick = tree_.find(child);
    if (!brick || !tree_.find(parent)) return;
    // The old place is read before the move; the old-slot signal below is sent only when the brick
    // had a parent.
    const BrickId old_parent = brick->parent;
    const std::string old_slot = bricks().parent_slot_name(*brick);
    tree_.move_to(child, parent, slot, index);
    changed();
    // Both slots are in their new state before anyone looks: the stage can
    // then carry the card over instead of drawing it again.
    if (old_parent && (old_parent != parent || old_slot != slot)) Q_EMIT treeChanged(old_parent, qs(old_slot));
    Q_EMIT treeChanged(parent, qs(slot));
}

void Document::write_prop(BrickId brick, const std::string& key, const std::string& value) {
    if (!tree_.find(brick)) return;
    tree_.write_prop(brick, key, value);
    changed();
    Q_EMIT propertyChanged(brick, qs(key));
}

DetachedSubtree Document::swap_root(DetachedSubtree root) {
    // An empty root leaves the page as it is and returns nothing.
    if (!root) return {};
    DetachedSubtree old = tree_.replace_root(std::move(root));
    changed();
    // Emitted with an empty id and an empty slot name, since the whole tree was replaced.
    Q_EMIT treeChanged(BrickId{}, QString());
    return old;
}

void Document::write_collapsed(const std::vector<BrickId>& bricks, bool collapsed) {
    std::vector<BrickId> folded;
    folded.reserve(bricks.size());
    for (BrickId brick : bricks) {
        const Brick* b = tree_.find(brick);
        // Unknown ids and bricks already in the wanted state are skipped, so foldChanged lists
        // only real changes.
        if (!b || b->collapsed == collapsed) continue;
        tree_.set_collapsed(brick, collapsed);
        folded.push_back(brick);
    }
    // With no change, no signal is sent.
    if (folded.empty()) return;
    changed();
    Q_EMIT foldChanged(folded);
}

void Document::write_disabled(BrickId brick, bool disabled) {
    if (!tree_.find(brick)) return;
    tree_.set_disabled(brick, disabled);
    changed();
    Q_EMIT disabledChanged(brick);
}

void Document::write_comment(BrickId brick, const std::string& text) {
    if (!tree_.find(brick)) return;
    tree_.set_comment(brick, text);
    changed();
    Q_EMIT commentChanged(brick);
}

void Document::set_selected(BrickId brick) {
    const BrickId before = tree_.selected_id();
    // A repeated selection or a brick outside the page emits nothing.
    if (before == brick || !in_page(brick)) return;
    tree_.set_selected(brick);
    Q_EMIT selectionChanged(before, brick);
}

}  // namespace tovani
