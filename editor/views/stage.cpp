// The stage's cards and the refresh cycle.
#include <algorithm>
#include <unordered_set>

#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include "editor/core/brick_moves.h"
#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/layouts.h"
#include "editor/ui/wheel_redirect.h"
#include "editor/views/brick_clipboard.h"
#include "editor/views/card_drag.h"
#include "editor/views/scrolling_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {

const QColor UNKNOWN_GREY(0x95, 0xA5, 0xA6);
QString padded_title(const QString& text) { return QStringLiteral("  ") + text + QStringLiteral("  "); }

// Cards of the root have 4 px at the sides, every other card 12 px.
int card_margin(int depth) { return std::max(4, depth * 12); }

QString warning_of(const Brick& brick) {
    const auto note = misplacement(brick);
    return note ? QString::fromStdString(*note) : QString();
}

}  // namespace

StageView::StageView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    auto* layout = column(this);
    canvas_ = scrolling_canvas(QColor(QStringLiteral("#ececec")), this);
    stage_ = new QWidget();
    auto* stage_layout = column(stage_);
    stage_layout->setSizeConstraint(QLayout::SetFixedSize);
    canvas_->setWidget(stage_);
    wheel_ = new WheelRedirect([this](int delta) { scroll_by_wheel(canvas_, delta); }, this);
    canvas_->viewport()->installEventFilter(wheel_);
    layout->addWidget(canvas_);
    drag_ = new CardDrag(doc_, canvas_, stage_, this);

    connect(&doc_, &Document::treeChanged, this,
            [this](Brick* parent, const QString& slot) { on_tree_changed(parent, slot.toStdString()); });
    connect(&doc_, &Document::selectionChanged, this, &StageView::on_selection_changed);
    connect(&doc_, &Document::propertyChanged, this, &StageView::on_property_changed);
    refresh();
}

CardFrame* StageView::card_of(const Brick* brick) const {
    const auto it = cards_.find(brick);
    return it == cards_.end() ? nullptr : it->second;
}

void StageView::refresh() {
    if (drag_) drag_->cancel();  // its brick may have no card any more
    for (auto& [brick, card] : parked_) card->deleteLater();
    parked_.clear();
    QLayout* layout = stage_->layout();
    std::vector<QWidget*> old_cards;
    for (QObject* child : stage_->children())
        if (child->isWidgetType()) old_cards.push_back(static_cast<QWidget*>(child));
    auto old_map = std::move(cards_);
    auto old_editors = std::move(editors_);
    auto old_frames = std::move(slot_frames_);
    cards_.clear();
    editors_.clear();
    slot_frames_.clear();

    stage_->setUpdatesEnabled(false);
    for (QWidget* card : old_cards) layout->removeWidget(card);
    try {
        render_brick(stage_, *doc_.root_brick(), 0);
    } catch (...) {
        // Keep the last complete drawing rather than half a new one.
        const QObjectList children = stage_->children();
        for (QObject* child : children)
            if (child->isWidgetType() && std::find(old_cards.begin(), old_cards.end(), child) == old_cards.end())
                delete child;
        for (QWidget* card : old_cards) layout->addWidget(card);
        cards_ = std::move(old_map);
        editors_ = std::move(old_editors);
        slot_frames_ = std::move(old_frames);
        stage_->setUpdatesEnabled(true);
        throw;
    }
    // The old drawing may hold the very widget whose event started this
    // refresh: take it off the stage now, delete it once that event is done.
    for (QWidget* card : old_cards) {
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    // Shown now rather than at the next turn of the event loop, so the new
    // drawing has its geometry as soon as the refresh returns.
    for (QObject* child : stage_->children())
        if (child->isWidgetType()) static_cast<QWidget*>(child)->show();
    layout->activate();
    stage_->setUpdatesEnabled(true);

    bind_wheel(stage_);
}

void StageView::on_tree_changed(Brick* parent, const std::string& slot) {
    if (parent) return update_slot(*parent, slot);
    refresh();
    // A new tree (clear, open, the sample page) starts at the top.
    canvas_->verticalScrollBar()->setValue(0);
}

void StageView::update_slot(Brick& parent, const std::string& slot) {
    auto* frame = qobject_cast<SlotFrame*>(slot_frames_.value({&parent, QString::fromStdString(slot)}).data());
    const BrickList* list = parent.slot(slot);
    if (!frame || !list) return refresh();  // not drawn as a slot of its own
    auto* layout = static_cast<QBoxLayout*>(frame->layout());

    std::unordered_map<const Brick*, CardFrame*> drawn;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = qobject_cast<CardFrame*>(layout->itemAt(i)->widget())) drawn[card->brick()] = card;
    std::unordered_set<const Brick*> wanted;
    for (const BrickPtr& child : *list) wanted.insert(child.get());
    for (const auto& [brick, card] : drawn) {
        if (wanted.count(brick)) continue;
        layout->removeWidget(card);
        card->hide();
        card->setParent(nullptr);
        // A brick that moved to another slot takes its card along: the other
        // slot's update picks it up.
        if (doc_.tree().contains(*brick)) {
            parked_[brick] = card;
            QMetaObject::invokeMethod(this, &StageView::drop_parked, Qt::QueuedConnection);
            continue;
        }
        forget(card);
        card->deleteLater();  // it may hold the widget whose event led here
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        Brick& child = *(*list)[i];
        const auto found = drawn.find(&child);
        CardFrame* card = found != drawn.end() ? found->second : nullptr;
        if (!card) {
            if (const auto parked = parked_.find(&child); parked != parked_.end()) {
                card = parked->second;
                parked_.erase(parked);
                card->setParent(frame);
                layout->insertWidget(static_cast<int>(i), card);
            } else {
                render_brick(frame, child, 1);
                card = cards_.at(&child);
                bind_wheel(card);
            }
        }
        if (CardHead* head = card->head()) head->set_warning(warning_of(child));
        const int at = static_cast<int>(i);
        if (layout->indexOf(card) != at) {
            layout->removeWidget(card);
            layout->insertWidget(at, card);
        }
        card->show();
    }
    // The new geometry now, so scrolling to a new card finds it in place.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void StageView::forget(CardFrame* card) {
    QList<CardFrame*> gone = card->findChildren<CardFrame*>();
    gone.prepend(card);
    for (CardFrame* c : gone) {
        const Brick* brick = c->brick();
        // A brick's slot frames and editors live in its card: they go with it,
        // unless the brick has been drawn again elsewhere meanwhile.
        const auto it = cards_.find(brick);
        if (it == cards_.end() || it->second != c) continue;
        cards_.erase(it);
        for (const auto& [name, children] : brick->slots) slot_frames_.remove({brick, QString::fromStdString(name)});
        for (const auto& [key, value] : brick->props) editors_.remove({brick, QString::fromStdString(key)});
    }
}

void StageView::drop_parked() {
    for (auto& [brick, card] : parked_) {
        forget(card);
        card->deleteLater();
    }
    parked_.clear();
}

void StageView::on_selection_changed(Brick* from, Brick* to) {
    if (CardFrame* card = card_of(from)) card->set_selected(false);
    if (CardFrame* card = card_of(to)) card->set_selected(true);
    scroll_to_selected();
}

void StageView::scroll_to_selected() {
    CardFrame* card = card_of(&doc_.selected());
    if (!card) return;
    QScrollBar* bar = canvas_->verticalScrollBar();
    const int top = card->mapTo(stage_, QPoint(0, 0)).y();
    const int bottom = top + card->height();
    const int view = canvas_->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + view)
        bar->setValue(std::min(top, bottom - view));
}

void StageView::bind_wheel(QWidget* widget) {
    // Installing twice would call the handler twice; remove first so a rebind replaces.
    widget->removeEventFilter(wheel_);
    widget->installEventFilter(wheel_);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) bind_wheel(static_cast<QWidget*>(child));
}

namespace {

// The head buttons of every brick but the root.
std::vector<CardHead::Button> order_buttons(Document& doc, const BrickPtr& self) {
    if (!self->parent) return {};
    return {{QStringLiteral("↑"), [&doc, self] { doc.move(*self, -1); }},
            {QStringLiteral("↓"), [&doc, self] { doc.move(*self, 1); }},
            {QStringLiteral("✕"), [&doc, self] { doc.remove(*self); }, false}};
}

}  // namespace

void StageView::render_brick(QWidget* parent, Brick& brick, int depth) {
    const BlockDef* def = find_block(brick.btype);
    if (!def) return render_unknown_brick(parent, brick, depth);

    const QColor category(QString::fromStdString(category_colour(def->cat)));
    const BrickPtr self = brick.shared_from_this();

    auto* card = new CardFrame(parent, category, &brick == &doc_.selected(), card_margin(depth), 3);
    card->set_brick(&brick, this);
    parent->layout()->addWidget(card);
    cards_[&brick] = card;

    auto* head = new CardHead(card, padded_title(QString::fromStdString(def->label)), category,
                              [this, self] { doc_.select(*self); }, order_buttons(doc_, self));
    head->set_warning(warning_of(brick));
    card->set_head(head);
    card->layout()->addWidget(head);

    for (const PropDef& prop : def->props) render_prop(card, brick, prop.key, prop.label, prop.kind);
    for (const SlotDef& slot : def->slots) render_slot(card, brick, slot.name, slot.label, slot.allowed);
}

// A brick whose type has left the catalogue (its extension was removed):
// a grey card with its type, its buttons and its slots as they are, so the
// user can see it and take it out.
void StageView::render_unknown_brick(QWidget* parent, Brick& brick, int depth) {
    const BrickPtr self = brick.shared_from_this();
    auto* card = new CardFrame(parent, UNKNOWN_GREY, &brick == &doc_.selected(), card_margin(depth), 3);
    card->set_brick(&brick, this);
    parent->layout()->addWidget(card);
    cards_[&brick] = card;

    auto* head = new CardHead(card, padded_title(QStringLiteral("未知积木 ") + QString::fromStdString(brick.btype)),
                              UNKNOWN_GREY, [this, self] { doc_.select(*self); }, order_buttons(doc_, self));
    card->set_head(head);
    card->layout()->addWidget(head);

    // Its slots as the brick holds them; with no definition there is nothing to offer in an add menu.
    for (const auto& [name, children] : brick.slots) {
        auto* frame = new SlotFrame(card, QStringLiteral(" ") + QString::fromStdString(name), 10, 3, false);
        frame->set_slot(&brick, name);
        card->layout()->addWidget(frame);
        slot_frames_.insert({&brick, QString::fromStdString(name)}, frame);
        for (const BrickPtr& child : children) render_brick(frame, *child, 1);
    }
}

void StageView::render_slot(QWidget* parent, Brick& brick, const std::string& slot_name, const std::string& slot_label,
                            const std::vector<std::string>& allowed) {
    const BrickPtr self = brick.shared_from_this();
    auto* frame = new SlotFrame(parent, QStringLiteral(" ") + QString::fromStdString(slot_label), 10, 3, true);
    frame->set_slot(&brick, slot_name);
    // The menu opens by the frame, which outlives its own click.
    frame->set_add_command(
        [this, self, frame, slot_name, allowed] { show_add_menu(frame, *self, slot_name, allowed); });
    parent->layout()->addWidget(frame);
    slot_frames_.insert({&brick, QString::fromStdString(slot_name)}, frame);
    // A declared slot that a file left out draws empty.
    if (const BrickList* list = brick.slot(slot_name))
        for (const BrickPtr& child : *list) render_brick(frame, *child, 1);
}

void StageView::show_add_menu(QWidget* widget, Brick& brick, const std::string& slot_name,
                              const std::vector<std::string>& allowed) {
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    const BrickPtr target = brick.shared_from_this();
    // The catalogue as it is now, extension types included.
    for (const auto& [btype, def] : BLOCKS) {
        if (btype == "page") continue;
        if (std::find(allowed.begin(), allowed.end(), def.cat) == allowed.end()) continue;
        QAction* action = menu->addAction(QString::fromStdString(def.label));
        connect(action, &QAction::triggered, this,
                guarded([this, target, slot_name, type = btype](bool) { doc_.add_to_slot(*target, slot_name, type); }));
    }
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    if (auto* frame = qobject_cast<SlotFrame*>(widget)) origin = widget->mapToGlobal(frame->frame_rect().topLeft());
    menu->popup(QPoint(origin.x(), origin.y() + 20));
}

void StageView::show_card_menu(Brick& brick, const QPoint& global) {
    if (!doc_.tree().contains(brick)) return;
    doc_.select(brick);
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const BrickPtr self = brick.shared_from_this();
    const auto add = [&](const QString& text, const QKeySequence& keys, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        // Shown as a reminder; the window's own keys do the work.
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, guarded([run](bool) { run(); }));
    };
    const bool root = !brick.parent;
    if (!root) {
        add(QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C), [self] { copy_brick(*self); });
        add(QStringLiteral("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X), [this, self] { cut_brick(doc_, *self); });
    }
    add(QStringLiteral("粘贴"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { paste_brick(doc_); });
    if (!root) {
        add(QStringLiteral("创建副本"), QKeySequence(Qt::CTRL | Qt::Key_D), [this, self] { doc_.duplicate(*self); });
        add(QStringLiteral("删除"), QKeySequence(Qt::Key_Delete), [this, self] { doc_.remove(*self); });
    }
    menu->popup(global);
}

void StageView::drag_begin(Brick& brick, const QPoint& press) { drag_->begin(brick, press); }
void StageView::drag_motion(const QPoint& global) { drag_->motion(global); }
void StageView::drag_end(const QPoint& global) { drag_->finish(global); }
bool StageView::dragging() const { return drag_->active(); }

std::vector<Brick*> StageView::stage_order() const {
    std::vector<Brick*> order;
    // Depth first, as the cards are drawn: declared slots in their order, or
    // the brick's own slots for a type that left the catalogue.
    std::vector<Brick*> stack{doc_.root_brick().get()};
    while (!stack.empty()) {
        Brick* b = stack.back();
        stack.pop_back();
        order.push_back(b);
        std::vector<Brick*> children;
        if (const BlockDef* def = find_block(b->btype)) {
            for (const SlotDef& slot : def->slots)
                if (const BrickList* list = b->slot(slot.name))
                    for (const BrickPtr& child : *list) children.push_back(child.get());
        } else {
            for (const auto& [name, list] : b->slots)
                for (const BrickPtr& child : list) children.push_back(child.get());
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return order;
}

}  // namespace tovani
