#include "editor/views/stage_view.h"

#include <algorithm>
#include <unordered_set>

#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>

#include "editor/core/brick_moves.h"
#include "editor/core/catalogue.h"
#include "editor/core/stage_order.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/layouts.h"
#include "editor/ui/wheel_redirect.h"
#include "editor/views/brick_clipboard.h"
#include "editor/views/card_drag.h"
#include "editor/views/scrolling_canvas.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/card_builder.h"
#include "editor/views/edit_actions.h"
#include "editor/views/property_editors.h"
#include "editor/views/long_lists.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {
// Cards kept resting beside those on the stage: a few screenfuls, a few
// megabytes at most.
constexpr std::size_t RESTING_CARDS = 600;
}  // namespace

StageView::StageView(Document& doc, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), doc_(doc), extents_(doc.catalogue(), [this](const Brick& brick) -> const CardShape& { return measure(brick); }) {
    auto* layout = column(this);
    canvas_ = new StageCanvas(this);
    paint_viewport(canvas_, QColor(QStringLiteral("#ececec")));
    // A click on a card outside its editors, or on the background, takes the
    // keys to the stage, so they act on the selected card.
    canvas_->setFocusPolicy(Qt::ClickFocus);
    stage_ = new QWidget();
    auto* stage_layout = column(stage_);
    stage_layout->setSizeConstraint(QLayout::SetFixedSize);
    canvas_->set_stage(stage_);
    // In the viewport, so the resting cards keep the stage's look and go
    // back without being styled again.
    resting_holder_ = new QWidget(canvas_->viewport());
    resting_holder_->hide();
    wheel_ = new WheelRedirect([this](int delta) { scroll_by_wheel(canvas_, delta); }, this);
    canvas_->viewport()->installEventFilter(wheel_);
    canvas_->viewport()->installEventFilter(this);  // a new height brings other cards into reach
    layout->addWidget(canvas_);
    // Before the drag's own handler: a drag that scrolls finds the cards drawn.
    connect(canvas_, &StageCanvas::offsetChanged, this, guarded([this](qint64) { realise(); }));
    drag_ = new CardDrag(doc_, canvas_, stage_, this);
    actions_ = new EditActions(doc_, this);
    connect(actions_, &EditActions::walked, this, &StageView::scroll_to_selected);
    property_editors_ = new PropertyEditors(doc_, dialogs, this);
    builder_ = std::make_unique<CardBuilder>(
        doc_, *property_editors_, static_cast<CardGestures&>(*this),
        [this](SlotFrame* frame, Brick& brick, const std::string& slot, const std::vector<std::string>& allowed) {
            show_add_menu(frame, brick, slot, allowed);
        });
    fill_timer_ = new QTimer(this);
    fill_timer_->setSingleShot(true);
    fill_timer_->setInterval(30);  // after the frame that shows the change
    connect(fill_timer_, &QTimer::timeout, this, [this] {
        run_guarded([this] {
            const QScopedValueRollback<bool> whole_reach(filling_, true);
            realise();
        });
    });
    connect(drag_, &CardDrag::ended, this, [this] {
        for (CardFrame* card : kept_for_drag_) card->deleteLater();
        kept_for_drag_.clear();
    });

    connect(&doc_, &Document::treeChanged, this,
            [this](Brick* parent, const QString& slot) { on_tree_changed(parent, slot.toStdString()); });
    connect(&doc_, &Document::brickTaken, this, [this](Brick* brick) {
        extents_.forget(*brick);
        // The selection moves to the parent of what was taken; the stage keeps its place.
        keep_place_ = true;
        QTimer::singleShot(0, this, [this] { keep_place_ = false; });
    });
    connect(&doc_, &Document::selectionChanged, this, &StageView::on_selection_changed);
    connect(&doc_, &Document::propertyChanged, this, &StageView::on_property_changed);
    refresh();
}

StageView::~StageView() = default;

bool StageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_->viewport() && event->type() == QEvent::Resize) run_guarded([this] { realise(); });
    return QWidget::eventFilter(watched, event);
}

CardFrame* StageView::known_card(const Brick* brick) const {
    const auto it = cards_.find(brick);
    return it == cards_.end() ? nullptr : it->second;
}

CardFrame* StageView::card_of(const Brick* brick) const {
    CardFrame* card = known_card(brick);
    return card && !resting_.count(card) ? card : nullptr;
}

void StageView::refresh() {
    // The catalogue may have changed: every kind of card is measured again.
    shapes_.clear();
    remembered_shapes_ = {};
    draw_anew();
}

void StageView::draw_anew() {
    if (drag_) drag_->cancel();  // its brick may have no card any more
    drop_parked();
    // The old drawing may hold the very widget whose event started this
    // refresh: take it off the stage now, delete it once that event is done.
    for (CardFrame* card : stage_->findChildren<CardFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        stage_->layout()->removeWidget(card);
        card->hide();
        discard(card);
    }
    for (CardFrame* card : resting_holder_->findChildren<CardFrame*>(QString(), Qt::FindDirectChildrenOnly)) discard(card);
    resting_.clear();
    resting_order_.clear();
    cards_.clear();
    editors_.clear();
    slot_frames_.clear();
    extents_.clear();

    Brick& root = *doc_.root_brick();
    CardFrame* card = draw_card(stage_, root, 0);
    stage_->layout()->addWidget(card);
    card->show();
    realise();
}

void StageView::on_tree_changed(Brick* parent, const std::string& slot) {
    if (!parent) {
        draw_anew();
        // A new tree (clear, open, the sample page) starts at the top.
        canvas_->set_offset(0);
        return;
    }
    (void)slot;  // every drawn slot is checked; only the changed ones do work
    extents_.changed(parent);
    realise();
}

void StageView::realise() {
    // Drawing resizes the stage, which may move the scrollbar and ask again.
    if (realising_) {
        realise_again_ = true;
        return;
    }
    realising_ = true;
    // Every card shown along the way would lay the whole stage out again, in
    // states where a gap is not yet in place, and the scrollbar would jump:
    // the stage's own layout waits until the pass is done.
    QLayout* stage_layout = stage_->layout();
    stage_layout->setEnabled(false);
    const auto done = [&] {
        stage_layout->setEnabled(true);
        realising_ = false;
    };
    try {
        do {
            realise_again_ = false;
            Brick& root = *doc_.root_brick();
            CardFrame* card = card_of(&root);
            if (!card) break;
            // A shorter page may move the view up, which asks for another pass.
            canvas_->set_page_height(extents_.height(root));
            const qint64 view = canvas_->viewport()->height();
            // A screenful and more on each side, so small scrolls find cards ready.
            const qint64 reach = std::max<qint64>(2 * view, 1200);
            const qint64 top = canvas_->offset();
            const Window keep{top - reach, top + view + reach};
            hidden_above_ = 0;
            fill_due_ = false;
            realise_card(card, 0, filling_ ? keep : Window{top, top + view}, keep);
            drop_parked();
            // The new geometry now, so scrolling to a new card finds it in place.
            stage_layout->setEnabled(true);
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            stage_layout->activate();
            stage_layout->setEnabled(false);
            canvas_->place_stage(hidden_above_);
        } while (realise_again_);
    } catch (...) {
        done();
        throw;
    }
    done();
    if (fill_due_ && !fill_timer_->isActive()) fill_timer_->start();
}

void StageView::realise_card(CardFrame* card, qint64 top, const Window& need, const Window& keep) {
    Brick& brick = *card->brick();
    const auto slots = drawn_slots(doc_.catalogue(), brick);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        auto* frame = qobject_cast<SlotFrame*>(slot_frames_.value({&brick, QString::fromStdString(*slots[s].name)}).data());
        if (!frame) continue;
        const qint64 area = top + extents_.slot_top(brick, s);
        const SlotRun& run = extents_.run(brick, s);
        // The children whose cards reach into a window.
        const auto children_in = [&](const Window& window) {
            const auto first = static_cast<std::size_t>(
                std::upper_bound(run.tops.begin() + 1, run.tops.end(), window.from - area) - (run.tops.begin() + 1));
            const auto last = static_cast<std::size_t>(
                std::lower_bound(run.tops.begin(), run.tops.end() - 1, window.to - area) - run.tops.begin());
            return std::pair{first, std::max(first, last)};
        };
        const auto [keep_first, keep_last] = children_in(keep);
        auto [first, last] = children_in(need);
        // Cards already drawn next to those that must show stay while in reach.
        const BrickList* children = slots[s].children;
        while (first > keep_first && known_card((*children)[first - 1].get())) --first;
        while (last < keep_last && known_card((*children)[last].get())) ++last;
        if (first > keep_first || last < keep_last) fill_due_ = true;

        realise_slot(frame, brick, children, run, first, last);
        // Everything before the reach lies before every drawn card, so the
        // gaps standing for it move the whole drawing up by their height.
        hidden_above_ += run.tops[first];
        for (std::size_t i = first; i < last; ++i) {
            const Brick* child = (*slots[s].children)[i].get();
            if (CardFrame* inner = known_card(child)) realise_card(inner, area + run.tops[i], need, keep);
        }
    }
}

void StageView::realise_slot(SlotFrame* frame, Brick& parent, const BrickList* children, const SlotRun& run,
                             std::size_t first, std::size_t last) {
    auto* layout = static_cast<QBoxLayout*>(frame->layout());
    std::vector<QWidget*> wanted;
    wanted.reserve(last - first + 2);

    // The gaps that stand for the children before and after the drawn ones.
    StageGap* gaps[2] = {nullptr, nullptr};
    std::vector<CardFrame*> drawn;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (auto* gap = qobject_cast<StageGap*>(w)) (gaps[0] ? gaps[1] : gaps[0]) = gap;
        else if (auto* card = qobject_cast<CardFrame*>(w)) drawn.push_back(card);
    }
    // A gap has the width of the widest child and no height: the canvas
    // puts the drawn cards where they belong on the page.
    const auto gap = [&](int which, std::size_t bricks) {
        if (!bricks) return;
        if (!gaps[which]) {
            gaps[which] = new StageGap(frame);
            gaps[which]->installEventFilter(wheel_);
        }
        gaps[which]->set_extent(run.widest, bricks);
        wanted.push_back(gaps[which]);
    };
    gap(0, first);

    bool changed = false;
    for (std::size_t i = first; i < last; ++i) {
        Brick& child = *(*children)[i];
        CardFrame* card = known_card(&child);
        if (card && card->parentWidget() != frame) {
            // A card that moved here from another slot, or rested, comes along.
            if (QWidget* old = card->parentWidget()) {
                if (old->layout()) old->layout()->removeWidget(card);
            }
            parked_.erase(&child);
            wake(card);
            card->setParent(frame);
            changed = true;
        } else if (!card) {
            card = draw_card(frame, child, 1);
            bind_wheel(card);
            changed = true;
        }
        if (CardHead* head = card->head()) head->set_warning(card_warning(child));
        wanted.push_back(card);
    }
    gap(1, run.count() - last);

    // Cards whose brick is no longer among the wanted ones.
    std::unordered_set<const QWidget*> keep(wanted.begin(), wanted.end());
    for (CardFrame* card : drawn) {
        if (keep.count(card)) continue;
        layout->removeWidget(card);
        card->hide();
        card->setParent(resting_holder_);
        changed = true;
        Brick* brick = card->brick();
        // A brick that moved to another slot takes its card along, if that
        // slot is drawn; otherwise it goes at the end of this pass.
        if (doc_.tree().contains(*brick) && !(brick->parent == &parent && first <= brick->index_in_parent() &&
                                             brick->index_in_parent() < last)) {
            parked_[brick] = card;
            continue;
        }
        retire(card);
    }
    for (StageGap* g : gaps)
        if (g && !keep.count(g)) {
            layout->removeWidget(g);
            g->deleteLater();
            changed = true;
        }
    // The layout in the wanted order.
    for (int at = 0; at < static_cast<int>(wanted.size()); ++at) {
        QLayoutItem* item = layout->itemAt(at);
        if (item && item->widget() == wanted[at]) continue;
        layout->removeWidget(wanted[at]);
        layout->insertWidget(at, wanted[at]);
        changed = true;
    }
    if (changed) {
        // Each card shown would lay this slot out again, and every slot above
        // it whose size that changed: the cards are shown with the layout
        // held, and the slot and those above it are laid out once, after
        // them (the stage's own layout waits for the end of the pass).
        layout->setEnabled(false);
        for (QWidget* w : wanted) w->show();
        layout->setEnabled(true);
        layout->invalidate();
        for (QWidget* w = frame; w && w != stage_ && w->isVisible(); w = w->parentWidget())
            if (QLayout* above = w->layout()) above->activate();
    }
}

void StageView::forget(CardFrame* card) {
    QList<CardFrame*> gone = card->findChildren<CardFrame*>();
    gone.prepend(card);
    for (CardFrame* c : gone) {
        resting_.erase(c);
        const Brick* brick = c->brick();
        // A brick's slot frames and editors live in its card: they go with it,
        // unless the brick has been drawn again elsewhere meanwhile.
        const auto it = cards_.find(brick);
        if (it == cards_.end() || it->second != c) continue;
        cards_.erase(it);
        for (const auto& [name, children] : brick->slots) slot_frames_.remove({brick, QString::fromStdString(name)});
        for (const auto& [key, value] : brick->props) editors_.remove({brick, QString::fromStdString(key)});
        if (const BlockDef* def = doc_.catalogue().find(brick->btype))
            for (const SlotDef& slot : def->slots) slot_frames_.remove({brick, QString::fromStdString(slot.name)});
    }
}

void StageView::drop_parked() {
    for (auto& [brick, card] : parked_) retire(card);
    parked_.clear();
}

void StageView::retire(CardFrame* card) {
    // The title being dragged must outlive the drag: the window system hands
    // the pointer's motion and release to the pressed widget, and to no one
    // once it is gone. It does not rest, where it could be deleted first.
    if (drag_ && drag_->active() && card->isAncestorOf(drag_->source())) {
        forget(card);
        kept_for_drag_.push_back(card);
        return;
    }
    resting_.insert(card);
    for (CardFrame* inner : card->findChildren<CardFrame*>()) resting_.insert(inner);
    resting_order_.push_back(card);
    trim_resting();
}

void StageView::discard(CardFrame* card) {
    // Out of whatever holds it (a resting card, the stage), then deleted once
    // the event that led here, maybe from inside it, is done.
    card->setParent(nullptr);
    card->deleteLater();
}

void StageView::wake(CardFrame* card) {
    if (!resting_.erase(card)) return;
    for (CardFrame* inner : card->findChildren<CardFrame*>()) resting_.erase(inner);
}

void StageView::trim_resting() {
    // Entries of cards that woke, or went with an older one, are skipped;
    // only a card still resting is touched.
    while (resting_.size() > RESTING_CARDS && !resting_order_.empty()) {
        CardFrame* oldest = resting_order_.front();
        resting_order_.pop_front();
        if (!resting_.count(oldest)) continue;
        forget(oldest);
        discard(oldest);
    }
    if (resting_order_.size() > 2 * RESTING_CARDS)
        std::erase_if(resting_order_, [this](CardFrame* card) { return !resting_.count(card); });
}

void StageView::on_selection_changed(Brick* from, Brick* to) {
    if (CardFrame* card = known_card(from)) card->set_selected(false);
    if (CardFrame* card = known_card(to)) card->set_selected(true);
    if (!keep_place_) scroll_to_selected();
}

StageView::CardPlace StageView::card_place(const Brick& brick) {
    return {extents_.top_of(brick), extents_.width(brick), extents_.height(brick)};
}

void StageView::scroll_to_selected() {
    Brick& selected = doc_.selected();
    if (!doc_.tree().contains(selected)) return;
    const CardPlace card = card_place(selected);
    const qint64 offset = canvas_->offset();
    const qint64 view = canvas_->viewport()->height();
    if (card.top < offset)
        canvas_->set_offset(card.top);
    else if (card.top + card.height > offset + view)
        canvas_->set_offset(std::min(card.top, card.top + card.height - view));
}

CardFrame* StageView::reveal(const Brick& brick) {
    if (!doc_.tree().contains(brick)) return nullptr;
    const qint64 top = extents_.top_of(brick);
    const qint64 offset = canvas_->offset();
    if (top < offset || top >= offset + canvas_->viewport()->height()) canvas_->set_offset(top);
    realise();
    return card_of(&brick);
}

const CardShape& StageView::measure(const Brick& brick) {
    // What a card looks like depends on its type, whether it is the page's,
    // its warning and, for a type that left the catalogue, its slots.
    const std::string_view parent_btype = brick.parent ? std::string_view(brick.parent->btype) : std::string_view();
    RememberedShape& remembered_shape = remembered_shapes_[remembered_slot(brick.btype, parent_btype)];
    if (remembered_shape.shape && brick.btype == remembered_shape.btype && parent_btype == remembered_shape.parent_btype)
        return *remembered_shape.shape;
    const BlockDef* def = doc_.catalogue().find(brick.btype);
    std::string key = brick.btype;
    key += brick.parent ? '\1' : '\2';
    if (const auto note = misplacement(brick)) key += *note;
    if (!def)
        for (const auto& [name, children] : brick.slots) key += '\3' + name;
    const auto remembered = [&](const CardShape& shape) -> const CardShape& {
        if (def) remembered_shape = {brick.btype, std::string(parent_btype), &shape};
        return shape;
    };
    if (const auto it = shapes_.find(key); it != shapes_.end()) return remembered(it->second);

    // A sample card, drawn hidden on the stage (its fonts and style), for a
    // stand-in with the brick's type, properties, slot names and place; what
    // it registers is dropped with it.
    const BrickPtr stand_in = brick.shallow_copy();
    stand_in->parent = brick.parent;
    stand_in->parent_slot = brick.parent_slot;
    CardFrame* sample = builder_->build(stage_, *stand_in, brick.parent ? 1 : 0).card;
    sample->hide();
    CardShape shape;
    shape.height = sample->sizeHint().height();
    shape.width = sample->sizeHint().width();
    QLayout* layout = sample->layout();
    const QMargins card_sides = layout->contentsMargins();
    int y = card_sides.top();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* part = layout->itemAt(i)->widget();
        if (!part) continue;
        if (auto* frame = qobject_cast<SlotFrame*>(part)) {
            const QMargins slot_sides = frame->layout()->contentsMargins();
            shape.slot_tops.push_back(y + slot_sides.top());
            shape.child_sides = card_sides.left() + card_sides.right() + slot_sides.left() + slot_sides.right();
        }
        y += part->sizeHint().height();
    }
    delete sample;
    return remembered(shapes_.emplace(std::move(key), std::move(shape)).first->second);
}

std::size_t StageView::remembered_slot(std::string_view btype, std::string_view parent_btype) {
    const std::hash<std::string_view> hash;
    return (hash(btype) * 31 + hash(parent_btype)) % REMEMBERED_SHAPES;
}

void StageView::bind_wheel(QWidget* widget) {
    // Installing twice would call the handler twice; remove first so a rebind replaces.
    widget->removeEventFilter(wheel_);
    widget->installEventFilter(wheel_);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) bind_wheel(static_cast<QWidget*>(child));
}

CardFrame* StageView::draw_card(QWidget* parent, Brick& brick, int depth) {
    BuiltCard built = builder_->build(parent, brick, depth);
    cards_[&brick] = built.card;
    for (const auto& [name, frame] : built.slot_frames) slot_frames_.insert({&brick, QString::fromStdString(name)}, frame);
    for (const auto& [key, editor] : built.editors) editors_.insert({&brick, QString::fromStdString(key)}, editor);
    return built.card;
}

void StageView::on_property_changed(Brick* brick, const QString& key) {
    if (QWidget* editor = editors_.value({brick, key})) PropertyEditors::show_value(editor, *brick, key.toStdString());
}

void StageView::show_add_menu(QWidget* widget, Brick& brick, const std::string& slot_name,
                              const std::vector<std::string>& allowed) {
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    const BrickPtr target = brick.shared_from_this();
    // The catalogue as it is now, extension types included.
    qsizetype listed = 0, unlisted = 0;
    for (const auto& [btype, def] : doc_.catalogue().blocks()) {
        if (btype == "page") continue;
        if (std::find(allowed.begin(), allowed.end(), def.cat) == allowed.end()) continue;
        if (listed == MOST_LISTED) {
            ++unlisted;
            continue;
        }
        ++listed;
        QAction* action = menu->addAction(QString::fromStdString(def.label));
        connect(action, &QAction::triggered, this,
                guarded([this, target, slot_name, type = btype](bool) { doc_.add_to_slot(*target, slot_name, type); }));
    }
    if (unlisted > 0)
        menu->addAction(more_not_listed(unlisted, QStringLiteral("个积木"), QStringLiteral("用积木库的搜索找")))->setEnabled(false);
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    if (auto* frame = qobject_cast<SlotFrame*>(widget)) origin = widget->mapToGlobal(frame->frame_rect().topLeft());
    menu->popup(QPoint(origin.x(), origin.y() + 20));
}

void StageView::show_card_menu(Brick& brick, const QPoint& global) {
    if (!doc_.tree().contains(brick)) return;
    // The menu's commands act on the selection, so the brick is selected first.
    doc_.select(brick);
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions_->card_menu());
    menu->popup(global);
}

void StageView::drag_begin(Brick& brick, const QPoint& press, QWidget* source) { drag_->begin(brick, press, source); }
void StageView::drag_motion(const QPoint& global) { drag_->motion(global); }
void StageView::drag_end(const QPoint& global) { drag_->finish(global); }
bool StageView::dragging() const { return drag_->active(); }

std::vector<Brick*> StageView::stage_order() const { return tovani::stage_order(doc_.catalogue(), *doc_.root_brick()); }

}  // namespace tovani
