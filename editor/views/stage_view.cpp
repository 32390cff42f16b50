#include "editor/views/stage_view.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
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
#include "editor/views/add_menu.h"
#include "editor/views/brick_clipboard.h"
#include "editor/views/card_drag.h"
#include "editor/views/scrolling_canvas.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/card_builder.h"
#include "editor/views/card_tools.h"
#include "editor/views/prop_entry.h"
#include "editor/views/edit_actions.h"
#include "editor/views/property_editors.h"
#include "editor/views/long_lists.h"
#include "editor/views/stage_measurer.h"
#include "editor/views/stage_announcer.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

StageView::StageView(Document& doc, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      dialogs_(dialogs),
      extents_(doc.catalogue(), doc.bricks(), [this](const Brick& brick) -> const CardShape& {
          return shapes_->of(brick, brick.id == note_open_);
      }) {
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
    pool_ = std::make_unique<CardPool>(resting_holder_, [this](const CardFrame* card) {
        return drag_ && drag_->active() && card->isAncestorOf(drag_->source());
    });
    wheel_ = new WheelRedirect([this](int delta) { scroll_by_wheel(canvas_, delta); }, this);
    canvas_->viewport()->installEventFilter(wheel_);
    canvas_->viewport()->installEventFilter(this);  // a new height brings other cards into reach
    layout->addWidget(canvas_);
    // Before the drag's own handler: a drag that scrolls finds the cards drawn.
    connect(canvas_, &StageCanvas::offsetChanged, this, guarded([this](qint64) { realise(); }));
    drag_ = new CardDrag(doc_, canvas_, stage_, this);
    actions_ = new EditActions(doc_, this);
    connect(actions_, &EditActions::walked, this, &StageView::scroll_to_selected);
    // Clicking or tabbing into a card's editor selects that card: the keys
    // and the selection stay together, so Esc then Delete takes that card.
    connect(qApp, &QApplication::focusChanged, this, guarded([this](QWidget*, QWidget* now) {
        if (!now || !stage_->isAncestorOf(now)) return;
        for (QWidget* w = now->parentWidget(); w && w != stage_; w = w->parentWidget())
            if (auto* card = qobject_cast<CardFrame*>(w)) return doc_.select(card->brick());
    }));
    property_editors_ = new PropertyEditors(doc_, dialogs, this);
    builder_ = std::make_unique<CardBuilder>(
        doc_, *property_editors_, static_cast<CardGestures&>(*this),
        [this](SlotFrame* frame, BrickId brick, const std::string& slot, const std::vector<std::string>& allowed) {
            show_add_menu(frame, brick, slot, allowed);
        });
    // A sample card for measuring, drawn hidden on the stage (its fonts and
    // style) with its slots empty; what it registers is dropped with it.
    shapes_ = std::make_unique<CardShapes>(doc_.catalogue(), doc_.bricks(), [this](const Brick& brick, bool nested,
                                                                                   bool note_open) {
        QWidget* sample = builder_->build(stage_, brick, nested ? 1 : 0, note_open).card;
        sample->hide();
        return sample;
    });
    measurer_ = std::make_unique<LatestJob<StageMeasures>>(this);
    fill_timer_ = new QTimer(this);
    fill_timer_->setSingleShot(true);
    fill_timer_->setInterval(30);  // after the frame that shows the change
    connect(fill_timer_, &QTimer::timeout, this, [this] {
        run_guarded([this] {
            const QScopedValueRollback<bool> whole_reach(filling_, true);
            realise();
        });
    });
    connect(drag_, &CardDrag::ended, this, [this] { pool_->end_drag(); });

    connect(&doc_, &Document::treeChanged, this,
            [this](BrickId parent, const QString& slot) { on_tree_changed(parent, slot.toStdString()); });
    connect(&doc_, &Document::brickTaken, this, [this](BrickId brick) {
        if (const Brick* taken = doc_.bricks().find(brick)) extents_.forget(*taken);
        // The selection moves to the parent of what was taken; the stage keeps its place.
        keep_place_ = true;
        QTimer::singleShot(0, this, [this] { keep_place_ = false; });
    });
    connect(&doc_, &Document::selectionChanged, this, &StageView::on_selection_changed);
    connect(&doc_, &Document::propertyChanged, this, &StageView::on_property_changed);
    new StageAnnouncer(doc_, *this);
    tools_ = new CardTools(doc_, this);
    connect(tools_, &CardTools::noteWanted, this, guarded([this](BrickId brick) { open_note(brick); }));
    connect(&doc_, &Document::foldChanged, this, guarded([this](const std::vector<BrickId>& bricks) {
                on_fold_changed(bricks);
            }));
    connect(&doc_, &Document::foldsOpened, this, guarded([this](BrickId brick) {
                if (brick == doc_.selected_id()) scroll_to_selected();
            }));
    connect(&doc_, &Document::commentChanged, this, guarded([this](BrickId brick) { on_comment_changed(brick); }));
    connect(&doc_, &Document::disabledChanged, this, [this](BrickId brick) {
        if (CardFrame* card = pool_->known(brick))
            if (const Brick* b = doc_.bricks().find(brick)) card->set_switched_off(b->disabled);
    });
    refresh();
}

StageView::~StageView() { measurer_->stop(); }

bool StageView::measuring() const { return measurer_->running(); }

bool StageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_->viewport() && event->type() == QEvent::Resize) run_guarded([this] { realise(); });
    // The user leaves a new note's entry (not a window or a menu coming up):
    // once the entry has had its say (a text typed becomes the note), an
    // empty one goes.
    if (watched == note_entry_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, guarded([this, entry = note_entry_] {
                                   if (entry == note_entry_) close_empty_note();
                               }));
    }
    return QWidget::eventFilter(watched, event);
}

CardFrame* StageView::card_of(BrickId brick) const { return pool_->on_stage(brick); }

QWidget* StageView::editor_of(BrickId brick, const std::string& key) const { return pool_->editor(brick, key); }

void StageView::refresh() {
    // The catalogue may have changed: every kind of card is measured again.
    shapes_->clear();
    draw_anew();
}

void StageView::draw_anew() {
    if (drag_) drag_->cancel();  // its brick may have no card any more
    pool_->drop_parked();
    // The old drawing may hold the very widget whose event started this
    // refresh: take it off the stage now, delete it once that event is done.
    std::vector<CardFrame*> drawn;
    for (CardFrame* card : stage_->findChildren<CardFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        stage_->layout()->removeWidget(card);
        card->hide();
        drawn.push_back(card);
    }
    pool_->clear(drawn);
    extents_.clear();
    measurer_->stop();
    measure_passes_ = 0;
    changed_while_measured_.clear();
    measured_shapes_.reset();
    // A large tree shows its top at once; the rest is measured on a thread.
    const Brick& root = doc_.root();
    if (doc_.bricks().subtree_size(root.id, MEASURED_HERE + 1) > MEASURED_HERE) {
        extents_.measure_top(root, MEASURED_HERE);
        start_measure();
    }

    CardFrame* card = draw_card(stage_, doc_.root(), 0);
    stage_->layout()->addWidget(card);
    card->show();
    realise();
}

void StageView::on_tree_changed(BrickId parent, const std::string& slot) {
    if (!parent) {
        draw_anew();
        // A new tree (clear, open, the sample page) starts at the top.
        canvas_->set_offset(0);
        return;
    }
    (void)slot;  // every drawn slot is checked; only the changed ones do work
    extents_.changed(parent);
    if (measurer_->running()) changed_while_measured_.push_back(parent);
    realise();
}

void StageView::start_measure() {
    ++measure_passes_;
    measurer_->start(
        [tree = doc_.tree().freeze(), catalogue = std::make_shared<const Catalogue>(doc_.catalogue()),
         shapes = shapes_->known()](const std::atomic<bool>& stop) {
            return measure_stage(tree, catalogue, shapes, stop);
        },
        [this](StageMeasures result) { run_guarded([&] { on_measured(std::move(result)); }); });
}

void StageView::on_measured(StageMeasures result) {
    measurer_->finished();
    if (!result.extents && !result.missing.empty() && measure_passes_ < 2) {
        // Kinds of card never drawn before: measured here, then again there.
        for (const auto& [key, brick] : result.missing)
            if (const Brick* b = doc_.in_page(brick)) (void)shapes_->of(*b);
        start_measure();
        return;
    }
    if (result.extents) {
        extents_.take_measures(std::move(*result.extents));
        measured_shapes_ = std::move(result.shapes);
        // What changed since the copy was made is measured again here.
        for (BrickId parent : changed_while_measured_) extents_.changed(parent);
    } else {
        // No thread, or kinds of card that cannot be measured there: here, at once.
        extents_.clear();
    }
    changed_while_measured_.clear();
    realise();
    // A card chosen meanwhile (Ctrl+End) is shown now that its place is known.
    if (doc_.selected_id() != doc_.root_id()) scroll_to_selected();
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
            const Brick& root = doc_.root();
            CardFrame* card = card_of(root.id);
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
            pool_->drop_parked();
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
    const Brick& brick = doc_.bricks().at(card->brick());
    const auto slots = drawn_slots(doc_.catalogue(), brick);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        SlotFrame* frame = pool_->slot_frame(brick.id, *slots[s].name);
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
        const BrickIds* children = slots[s].children;
        while (first > keep_first && pool_->known((*children)[first - 1])) --first;
        while (last < keep_last && pool_->known((*children)[last])) ++last;
        if (first > keep_first || last < keep_last) fill_due_ = true;

        realise_slot(frame, brick, children, run, first, last);
        // Everything before the reach lies before every drawn card, so the
        // gaps standing for it move the whole drawing up by their height.
        hidden_above_ += run.tops[first];
        for (std::size_t i = first; i < last; ++i) {
            if (CardFrame* inner = pool_->known((*children)[i])) realise_card(inner, area + run.tops[i], need, keep);
        }
    }
}

void StageView::realise_slot(SlotFrame* frame, const Brick& parent, const BrickIds* children, const SlotRun& run,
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
        const Brick& child = doc_.bricks().at((*children)[i]);
        CardFrame* card = pool_->known(child.id);
        if (card && card->parentWidget() != frame) {
            // A card that moved here from another slot, or rested, comes along.
            if (QWidget* old = card->parentWidget()) {
                if (old->layout()) old->layout()->removeWidget(card);
            }
            pool_->unpark(child.id);
            pool_->wake(card);
            card->setParent(frame);
            changed = true;
        } else if (!card) {
            card = draw_card(frame, child, 1);
            bind_wheel(card);
            changed = true;
        }
        if (CardHead* head = card->head()) head->set_warning(card_warning(doc_.bricks(), child));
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
        // A brick that moved to another slot takes its card along, if that
        // slot is drawn; otherwise it goes at the end of this pass.
        if (const Brick* brick = doc_.in_page(card->brick())) {
            const std::size_t index = doc_.bricks().index_in_parent(*brick);
            if (!(brick->parent == parent.id && first <= index && index < last)) {
                pool_->park(brick->id, card);
                continue;
            }
        }
        pool_->retire(card);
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

void StageView::on_selection_changed(BrickId from, BrickId to) {
    if (CardFrame* card = pool_->known(from)) card->set_selected(false);
    if (CardFrame* card = pool_->known(to)) card->set_selected(true);
    if (!keep_place_) scroll_to_selected();
}

StageView::CardPlace StageView::card_place(BrickId id) {
    const Brick& brick = doc_.bricks().at(id);
    return {extents_.top_of(brick), extents_.width(brick), extents_.height(brick)};
}

void StageView::scroll_to_selected() {
    if (!doc_.in_page(doc_.selected_id())) return;
    const CardPlace card = card_place(doc_.selected_id());
    const qint64 offset = canvas_->offset();
    const qint64 view = canvas_->viewport()->height();
    if (card.top < offset)
        canvas_->set_offset(card.top);
    else if (card.top + card.height > offset + view)
        canvas_->set_offset(std::min(card.top, card.top + card.height - view));
}

CardFrame* StageView::reveal(BrickId id) {
    const Brick* brick = doc_.in_page(id);
    if (!brick) return nullptr;
    const qint64 top = extents_.top_of(*brick);
    const qint64 offset = canvas_->offset();
    if (top < offset || top >= offset + canvas_->viewport()->height()) canvas_->set_offset(top);
    realise();
    return card_of(id);
}

void StageView::bind_wheel(QWidget* widget) {
    // Installing twice would call the handler twice; remove first so a rebind replaces.
    widget->removeEventFilter(wheel_);
    widget->installEventFilter(wheel_);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) bind_wheel(static_cast<QWidget*>(child));
}

CardFrame* StageView::draw_card(QWidget* parent, const Brick& brick, int depth) {
    BuiltCard built = builder_->build(parent, brick, depth, brick.id == note_open_);
    pool_->add(brick.id, built);
    return built.card;
}

void StageView::on_property_changed(BrickId brick, const QString& key) {
    if (QWidget* editor = pool_->editor(brick, key.toStdString()))
        if (const Brick* b = doc_.bricks().find(brick)) property_editors_->show_value(editor, *b, key.toStdString());
}

void StageView::show_add_menu(QWidget* widget, BrickId brick, const std::string& slot_name,
                              const std::vector<std::string>& allowed) {
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    const BrickId target = brick;
    // The catalogue as it is now, extension types included.
    qsizetype listed = 0, unlisted = 0;
    std::map<QRgb, QIcon> marks;  // one per category colour
    for (const auto& [btype, def] : doc_.catalogue().blocks()) {
        if (btype == "page") continue;
        if (std::find(allowed.begin(), allowed.end(), def.cat) == allowed.end()) continue;
        if (listed == MOST_LISTED) {
            ++unlisted;
            continue;
        }
        ++listed;
        const QColor colour(QString::fromStdString(doc_.catalogue().category_colour(def.cat)));
        auto mark = marks.find(colour.rgb());
        if (mark == marks.end()) mark = marks.emplace(colour.rgb(), category_mark(colour)).first;
        QAction* action = menu->addAction(mark->second, QString::fromStdString(def.label));
        connect(action, &QAction::triggered, this,
                guarded([this, target, slot_name, type = btype](bool) { doc_.add_to_slot(target, slot_name, type); }));
    }
    if (unlisted > 0)
        menu->addAction(more_not_listed(unlisted, QStringLiteral("个积木"), QStringLiteral("用积木库的搜索找")))->setEnabled(false);
    const auto* frame = qobject_cast<SlotFrame*>(widget);
    popup_at_button(menu, widget, frame && !frame->add_button_rect().isEmpty() ? frame->add_button_rect() : widget->rect());
}

void StageView::show_card_menu(BrickId brick, const QPoint& global) {
    if (!doc_.in_page(brick)) return;
    // The menu's commands act on the selection, so the brick is selected first.
    doc_.select(brick);
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions_->card_menu());
    menu->addSeparator();
    menu->addActions(tools_->card_menu());
    menu->addSeparator();
    menu->addAction(QStringLiteral("复制为图片"), this, guarded([this, brick](bool) { copy_picture(brick); }));
    menu->addAction(QStringLiteral("存为图片…"), this, guarded([this, brick](bool) { save_picture(brick); }));
    menu->popup(global);
}

void StageView::redraw_card(BrickId brick) {
    extents_.changed(brick);
    if (measurer_->running()) changed_while_measured_.push_back(brick);
    pool_->drop(brick);
}

void StageView::on_fold_changed(const std::vector<BrickId>& bricks) {
    // Many cards at once (全部折叠): the stage is measured and drawn anew,
    // which costs the same for any number and keeps the selection in view.
    constexpr std::size_t ONE_BY_ONE = 64;
    if (bricks.size() > ONE_BY_ONE) {
        draw_anew();
        scroll_to_selected();
        return;
    }
    for (BrickId brick : bricks) redraw_card(brick);
    realise();
}

void StageView::on_comment_changed(BrickId brick) {
    const Brick* b = doc_.in_page(brick);
    if (!b) return;
    auto* entry = qobject_cast<PropEntry*>(pool_->editor(brick, NOTE_EDITOR));
    const std::string* note = doc_.bricks().comment(*b);
    if (entry && (note || brick == note_open_)) {
        entry->show_value(note ? QString::fromStdString(*note) : QString());
        return;
    }
    // The note came or went: the card grows or shrinks by its row.
    redraw_card(brick);
    realise();
}

void StageView::open_note(BrickId brick) {
    const Brick* b = doc_.in_page(brick);
    if (!b || !b->parent) return;
    if (!b->has_comment && note_open_ != brick) {
        const BrickId before = std::exchange(note_open_, brick);
        if (before && doc_.in_page(before)) redraw_card(before);
        redraw_card(brick);
    }
    doc_.open_folds_around(brick);
    reveal(brick);
    auto* entry = qobject_cast<PropEntry*>(pool_->editor(brick, NOTE_EDITOR));
    if (!entry) return;
    // The keys go to the entry once the card menu that asked for it has
    // closed and handed the focus back.
    QTimer::singleShot(0, entry, [entry] { entry->setFocus(Qt::OtherFocusReason); });
    if (note_open_ == brick) {
        note_entry_ = entry;
        entry->installEventFilter(this);
    }
}

void StageView::close_empty_note() {
    // An empty note that is left goes again; one with a text is the note.
    const BrickId brick = std::exchange(note_open_, {});
    note_entry_ = nullptr;
    const Brick* now = doc_.in_page(brick);
    if (now && !now->has_comment) {
        redraw_card(brick);
        realise();
    }
}

void StageView::drag_begin(BrickId brick, const QPoint& press, QWidget* source) { drag_->begin(brick, press, source); }
void StageView::drag_motion(const QPoint& global) { drag_->motion(global); }
void StageView::drag_end(const QPoint& global) { drag_->finish(global); }
bool StageView::dragging() const { return drag_->active(); }

std::vector<BrickId> StageView::stage_order() const {
    return tovani::stage_order(doc_.catalogue(), doc_.bricks(), doc_.root());
}

}  // namespace tovani
