#include "editor/document/document.h"



#include "editor/core/brick_moves.h"
#include "editor/core/errors.h"
#include "editor/document/commands.h"
#include "editor/projects/project_file.h"

namespace tovani {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

Document::Document(const Catalogue& catalogue, QObject* parent)
    : QObject(parent), tree_(catalogue), undo_stack_(this) {
    connect(&undo_stack_, &QUndoStack::cleanChanged, this, [this](bool clean) { Q_EMIT modifiedChanged(!clean); });
}

Document::~Document() {
    // Commands refer back to the document; they go first.
    undo_stack_.clear();
}

// ---- edits ----

void Document::push_insertion(Insertion insertion, const QString& step) {
    Brick& parent = *insertion.parent;
    const std::size_t index = parent.slot(insertion.slot)->size();
    undo_stack_.push(new InsertBrickCommand(*this, parent.shared_from_this(), insertion.slot, index,
                                            std::move(insertion.subtree), insertion.select->shared_from_this(), step));
}

void Document::add_to_slot(Brick& parent, const std::string& slot, const std::string& btype) {
    std::optional<Insertion> plan;
    try {
        plan = tree_.plan_add_to_slot(parent, slot, btype);
    } catch (const TovaniError& e) {
        Q_EMIT editFailed(QStringLiteral("没有添加积木：") + QString::fromUtf8(e.what()));
        return;
    }
    push_insertion(std::move(*plan));
}

void Document::add_to_selected(const std::string& btype) {
    std::optional<PlacementPlan> plan;
    try {
        plan = tree_.plan_add_to_selected(btype);
    } catch (const TovaniError& e) {
        Q_EMIT editFailed(QStringLiteral("没有添加积木：") + QString::fromUtf8(e.what()));
        return;
    }
    if (auto* notice = std::get_if<Notice>(&*plan)) {
        Q_EMIT refused(qs(notice->title), qs(notice->text));
        return;
    }
    push_insertion(std::get<Insertion>(std::move(*plan)));
}

void Document::remove(Brick& brick) {
    if (!brick.parent || !tree_.contains(brick)) return;
    undo_stack_.push(new RemoveBrickCommand(*this, brick.shared_from_this()));
}

void Document::move(Brick& brick, int delta) {
    if (!tree_.contains(brick)) return;
    if (const auto to = moved_index(brick, delta))
        undo_stack_.push(new MoveBrickCommand(*this, brick.shared_from_this(), *to));
}

bool Document::move_to(Brick& brick, Brick& target, const std::string& slot, std::size_t gap) {
    if (!tree_.contains(brick) || !tree_.contains(target)) return false;
    const std::optional<Landing> landing = plan_move(catalogue(), brick, target, slot, gap);
    if (!landing) return false;
    undo_stack_.push(new MoveToCommand(*this, brick.shared_from_this(), landing->parent->shared_from_this(),
                                       landing->slot, landing->index));
    return true;
}

void Document::paste(const std::string& text) {
    const QString title = QStringLiteral("粘贴");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        Q_EMIT refused(title, QStringLiteral("剪贴板里没有积木。"));
        return;
    }
    std::optional<PlacementPlan> plan;
    try {
        plan = tree_.plan_paste(parse_brick_text(catalogue(), text));
    } catch (const ProjectError& e) {
        // What a JSON reader says of text that is no brick means nothing to a pupil.
        Q_EMIT refused(title, e.cause() == ProjectError::Cause::Content
                                  ? QStringLiteral("剪贴板里不是积木：") + QString::fromUtf8(e.what())
                                  : QStringLiteral("剪贴板里不是积木"));
        return;
    } catch (const TovaniError& e) {
        Q_EMIT refused(title, QStringLiteral("剪贴板里不是积木：") + QString::fromUtf8(e.what()));
        return;
    }
    if (auto* notice = std::get_if<Notice>(&*plan)) {
        Q_EMIT refused(qs(notice->title), qs(notice->text));
        return;
    }
    push_insertion(std::get<Insertion>(std::move(*plan)), QStringLiteral("粘贴积木"));
}

void Document::duplicate(Brick& brick) {
    if (!brick.parent || !brick.parent_slot || !tree_.contains(brick)) return;
    BrickPtr copy = brick.deep_copy();
    Brick* select = copy.get();
    undo_stack_.push(new InsertBrickCommand(*this, brick.parent->shared_from_this(), *brick.parent_slot,
                                            brick.index_in_parent() + 1, std::move(copy), select->shared_from_this(),
                                            QStringLiteral("创建副本")));
}

void Document::set_prop(Brick& brick, const std::string& key, const std::string& value, PropEdit how) {
    // No edit reaches a brick outside the tree: the history may bring it
    // back, and then with the values it had.
    if (!tree_.contains(brick)) return;
    const std::string* stored = brick.prop(key);
    if (stored && *stored == value) return;
    undo_stack_.push(new SetPropCommand(*this, brick.shared_from_this(), key, value,
                                        how == PropEdit::Typing ? typing_burst_ : -1));
}

void Document::replace_root(BrickPtr root, const QString& step) {
    undo_stack_.push(new ReplaceRootCommand(*this, std::move(root), step));
}

void Document::select(Brick& brick) {
    if (tree_.contains(brick)) set_selected(brick);
}

void Document::start_fresh() {
    undo_stack_.clear();
    swap_root(Brick::create(catalogue(), "page"));
}

// ---- primitives ----

void Document::insert(Brick& parent, const std::string& slot, std::size_t index, BrickPtr child) {
    tree_.insert(parent, slot, index, std::move(child));
    Q_EMIT treeChanged(&parent, qs(slot));
}

BrickPtr Document::take(Brick& child) {
    Brick* parent = child.parent;
    const std::string slot = child.parent_slot.value_or(std::string());
    Brick* selected_before = &tree_.selected();
    BrickPtr taken = tree_.take(child);
    Q_EMIT brickTaken(taken.get());
    Q_EMIT treeChanged(parent, qs(slot));
    if (&tree_.selected() != selected_before) Q_EMIT selectionChanged(selected_before, &tree_.selected());
    return taken;
}

void Document::move_within(Brick& child, std::size_t index) {
    tree_.move_within(child, index);
    Q_EMIT treeChanged(child.parent, qs(child.parent_slot.value_or(std::string())));
}

void Document::move_to_slot(Brick& child, Brick& parent, const std::string& slot, std::size_t index) {
    Brick* old_parent = child.parent;
    const std::string old_slot = child.parent_slot.value_or(std::string());
    tree_.move_to(child, parent, slot, index);
    // Both slots are in their new state before anyone looks: the stage can
    // then carry the card over instead of drawing it again.
    if (old_parent && (old_parent != &parent || old_slot != slot)) Q_EMIT treeChanged(old_parent, qs(old_slot));
    Q_EMIT treeChanged(&parent, qs(slot));
}

void Document::write_prop(Brick& brick, const std::string& key, const std::string& value) {
    tree_.write_prop(brick, key, value);
    Q_EMIT propertyChanged(&brick, qs(key));
}

void Document::swap_root(BrickPtr root) {
    tree_.replace_root(std::move(root));
    Q_EMIT treeChanged(nullptr, QString());
}

void Document::set_selected(Brick& brick) {
    Brick* before = &tree_.selected();
    if (before == &brick) return;
    tree_.set_selected(brick);
    Q_EMIT selectionChanged(before, &brick);
}

}  // namespace tovani
