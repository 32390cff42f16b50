// The stage: the whole tree as nested cards, redrawn from scratch on every
// refresh, and the refresh cycle itself.
#include <algorithm>

#include <QLayout>
#include <QMainWindow>
#include <QMenu>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"
#include "editor/panels/stage_widgets.h"

namespace tovani {

namespace {

const QColor GOLD(0xFF, 0xD7, 0x00);
const QColor UNKNOWN_GREY(0x95, 0xA5, 0xA6);
QString padded_title(const QString& text) { return QStringLiteral("  ") + text + QStringLiteral("  "); }

// Cards of the root have 4 px at the sides, every other card 12 px.
int card_margin(int depth) { return std::max(4, depth * 12); }

}  // namespace

void App::_refresh() {
    QLayout* layout = stage->layout();
    std::vector<QWidget*> old_cards;
    for (QObject* child : stage->children())
        if (child->isWidgetType()) old_cards.push_back(static_cast<QWidget*>(child));

    stage->setUpdatesEnabled(false);
    for (QWidget* card : old_cards) layout->removeWidget(card);
    try {
        _render_brick(stage, *tree.root_brick(), 0);
    } catch (...) {
        // Keep the last complete drawing rather than half a new one.
        const QObjectList children = stage->children();
        for (QObject* child : children)
            if (child->isWidgetType() && std::find(old_cards.begin(), old_cards.end(), child) == old_cards.end())
                delete child;
        for (QWidget* card : old_cards) layout->addWidget(card);
        stage->setUpdatesEnabled(true);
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
    for (QObject* child : stage->children())
        if (child->isWidgetType()) static_cast<QWidget*>(child)->show();
    layout->activate();
    stage->setUpdatesEnabled(true);

    _bind_wheel(stage);
    _update_code();
}

void App::_render_brick(QWidget* parent, Brick& brick, int depth) {
    const BlockDef* def = find_block(brick.btype);
    if (!def) return render_unknown_brick(parent, brick, depth);

    const QColor category(QString::fromStdString(category_colour(def->cat)));
    const bool is_selected = &brick == &tree.selected();
    const BrickPtr self = brick.shared_from_this();

    auto* card = new CardFrame(parent, is_selected ? GOLD : category, card_margin(depth), 3);
    parent->layout()->addWidget(card);

    std::vector<CardHead::Button> buttons;
    if (brick.btype != "page")
        buttons = {{QStringLiteral("↑"), [this, self] { _move(*self, -1); }},
                   {QStringLiteral("↓"), [this, self] { _move(*self, 1); }},
                   {QStringLiteral("✕"), [this, self] { _remove(*self); }, false}};
    auto* head = new CardHead(card, padded_title(QString::fromStdString(def->label)), category,
                              [this, self] { _select(*self); }, std::move(buttons));
    card->layout()->addWidget(head);

    for (const PropDef& prop : def->props) _render_prop(card, brick, prop.key, prop.label, prop.kind);
    for (const SlotDef& slot : def->slots) _render_slot(card, brick, slot.name, slot.label, slot.allowed);
}

// A brick whose type has left the catalogue (its extension was removed):
// a grey card with its type, its buttons and its slots as they are, so the
// user can see it and take it out.
void App::render_unknown_brick(QWidget* parent, Brick& brick, int depth) {
    const BrickPtr self = brick.shared_from_this();
    const bool is_selected = &brick == &tree.selected();
    auto* card = new CardFrame(parent, is_selected ? GOLD : UNKNOWN_GREY, card_margin(depth), 3);
    parent->layout()->addWidget(card);

    std::vector<CardHead::Button> buttons;
    if (brick.parent)
        buttons = {{QStringLiteral("↑"), [this, self] { _move(*self, -1); }},
                   {QStringLiteral("↓"), [this, self] { _move(*self, 1); }},
                   {QStringLiteral("✕"), [this, self] { _remove(*self); }, false}};
    auto* head = new CardHead(card, padded_title(QStringLiteral("未知积木 ") + QString::fromStdString(brick.btype)),
                              UNKNOWN_GREY, [this, self] { _select(*self); }, std::move(buttons));
    card->layout()->addWidget(head);

    // Its slots as the brick holds them; with no definition there is nothing to offer in an add menu.
    for (const auto& [name, children] : brick.slots) {
        auto* frame = new SlotFrame(card, QStringLiteral(" ") + QString::fromStdString(name), 10, 3, false);
        card->layout()->addWidget(frame);
        for (const BrickPtr& child : children) _render_brick(frame, *child, 1);
    }
}

void App::_render_slot(QWidget* parent, Brick& brick, const std::string& slot_name, const std::string& slot_label,
                       const std::vector<std::string>& allowed) {
    const BrickPtr self = brick.shared_from_this();
    auto* frame = new SlotFrame(parent, QStringLiteral(" ") + QString::fromStdString(slot_label), 10, 3, true);
    // The menu opens by the frame, which outlives its own click.
    frame->set_add_command(
        [this, self, frame, slot_name, allowed] { _show_add_menu(frame, *self, slot_name, allowed); });
    parent->layout()->addWidget(frame);
    // A declared slot that a file left out draws empty.
    if (const BrickList* list = brick.slot(slot_name))
        for (const BrickPtr& child : *list) _render_brick(frame, *child, 1);
}

void App::_show_add_menu(QWidget* widget, Brick& brick, const std::string& slot_name,
                         const std::vector<std::string>& allowed) {
    auto* menu = new QMenu(root);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    const BrickPtr target = brick.shared_from_this();
    // The catalogue as it is now, extension types included.
    for (const auto& [btype, def] : BLOCKS) {
        if (btype == "page") continue;
        if (std::find(allowed.begin(), allowed.end(), def.cat) == allowed.end()) continue;
        QAction* action = menu->addAction(QString::fromStdString(def.label));
        connect(action, &QAction::triggered, this,
                guarded([this, target, slot_name, type = btype](bool) { _add_to_slot(*target, slot_name, type); }));
    }
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    if (auto* frame = qobject_cast<SlotFrame*>(widget)) origin = widget->mapToGlobal(frame->frame_rect().topLeft());
    menu->popup(QPoint(origin.x(), origin.y() + 20));
}

}  // namespace tovani
