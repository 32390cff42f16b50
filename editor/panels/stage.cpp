// The stage: the whole tree as nested cards, redrawn from scratch on every
// refresh, and the refresh cycle itself.
#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"
#include "editor/core/widget_style.h"
#include "editor/panels/stage_widgets.h"

namespace tovani {

namespace {

const QColor GOLD(0xFF, 0xD7, 0x00);
const QColor CARD_BODY(0xfa, 0xfa, 0xfa);
const QColor SLOT_AREA(0xf0, 0xf0, 0xf0);
const QColor UNKNOWN_GREY(0x95, 0xA5, 0xA6);

QVBoxLayout* column(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

// Fonts are made once: a large stage has thousands of labels.
const QFont& title_font() {
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 10, true);
    return font;
}
const QFont& small_font(bool bold) {
    static const QFont plain = ui_font(QStringLiteral("微软雅黑"), 8, false);
    static const QFont strong = ui_font(QStringLiteral("微软雅黑"), 8, true);
    return bold ? strong : plain;
}

QPushButton* flat_button(const QString& text, const QColor& background, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    set_background(button, background);
    return button;
}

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
        for (QObject* child : stage->children())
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
    layout->activate();
    stage->setUpdatesEnabled(true);

    _bind_wheel(stage);
    _update_code();
}

void App::_render_brick(QWidget* parent, Brick& brick, int depth) {
    const BlockDef* def = find_block(brick.btype);
    if (!def) return render_unknown_brick(parent, brick, depth);

    const QColor category = QColor(QString::fromStdString(category_colour(def->cat)));
    const bool is_selected = &brick == &tree.selected();
    const BrickPtr self = brick.shared_from_this();

    auto* card = new CardFrame(parent, is_selected ? GOLD : category, std::max(4, depth * 12), 3);
    parent->layout()->addWidget(card);

    auto* body = new QWidget(card);
    set_background(body, CARD_BODY);
    column(body);
    card->layout()->addWidget(body);

    auto* head = new PressFrame(body, [this, self] { _select(*self); });
    auto* head_layout = new QHBoxLayout(head);
    head_layout->setContentsMargins(6, 4, 6, 4);
    head_layout->setSpacing(0);
    body->layout()->addWidget(head);

    auto* title = new PressLabel(QStringLiteral("  ") + QString::fromStdString(def->label) + QStringLiteral("  "), head,
                                 [this, self] { _select(*self); });
    set_background(title, category);
    set_foreground(title, Qt::white);
    title->setFont(title_font());
    head_layout->addWidget(title);
    head_layout->addStretch(1);

    if (brick.btype != "page") {
        auto* group = new QWidget(head);
        auto* group_layout = new QHBoxLayout(group);
        group_layout->setContentsMargins(1, 0, 1, 0);
        group_layout->setSpacing(2);
        struct Command {
            const char* text;
            std::function<void()> run;
        };
        const Command commands[] = {
            {"↑", [this, self] { _move(*self, -1); }},
            {"↓", [this, self] { _move(*self, 1); }},
            {"✕", [this, self] { _remove(*self); }},
        };
        for (const auto& command : commands) {
            auto* button = flat_button(QString::fromUtf8(command.text), QColor(0xee, 0xee, 0xee), group);
            button->setFixedWidth(char_width(button, 2) + 10);
            connect(button, &QPushButton::clicked, this, guarded([run = command.run](bool) { run(); }));
            group_layout->addWidget(button);
        }
        head_layout->addWidget(group);
    }

    for (const PropDef& prop : def->props) _render_prop(body, brick, prop.key, prop.label, prop.kind);
    for (const SlotDef& slot : def->slots) _render_slot(body, brick, slot.name, slot.label, slot.allowed);
}

// A brick whose type has left the catalogue (its extension was removed):
// a grey card with its type, its remove button and its slots as they are,
// so the user can see it and take it out.
void App::render_unknown_brick(QWidget* parent, Brick& brick, int depth) {
    const BrickPtr self = brick.shared_from_this();
    const bool is_selected = &brick == &tree.selected();
    auto* card = new CardFrame(parent, is_selected ? GOLD : UNKNOWN_GREY, std::max(4, depth * 12), 3);
    parent->layout()->addWidget(card);

    auto* body = new QWidget(card);
    set_background(body, CARD_BODY);
    column(body);
    card->layout()->addWidget(body);

    auto* head = new PressFrame(body, [this, self] { _select(*self); });
    auto* head_layout = new QHBoxLayout(head);
    head_layout->setContentsMargins(6, 4, 6, 4);
    body->layout()->addWidget(head);
    auto* title = new PressLabel(QStringLiteral("  未知积木 ") + QString::fromStdString(brick.btype) + QStringLiteral("  "),
                                 head, [this, self] { _select(*self); });
    set_background(title, UNKNOWN_GREY);
    set_foreground(title, Qt::white);
    title->setFont(title_font());
    head_layout->addWidget(title);
    head_layout->addStretch(1);
    if (brick.parent) {
        auto* remove = flat_button(QStringLiteral("✕"), QColor(0xee, 0xee, 0xee), head);
        remove->setFixedWidth(char_width(remove, 2) + 10);
        connect(remove, &QPushButton::clicked, this, guarded([this, self](bool) { _remove(*self); }));
        head_layout->addWidget(remove);
    }
    for (const auto& [name, children] : brick.slots) {
        auto* frame = new SlotFrame(body, 10, 3);
        body->layout()->addWidget(frame);
        auto* slot_title = new QLabel(QStringLiteral(" ") + QString::fromStdString(name), frame);
        slot_title->setFont(small_font(true));
        set_foreground(slot_title, QColor(0x99, 0x99, 0x99));
        slot_title->setContentsMargins(4, 2, 4, 0);
        frame->layout()->addWidget(slot_title);
        auto* box = new QWidget(frame);
        column(box, 4, 2, 4, 2);
        frame->layout()->addWidget(box);
        for (const BrickPtr& child : children) _render_brick(box, *child, 1);
    }
}

void App::_render_slot(QWidget* parent, Brick& brick, const std::string& slot_name, const std::string& slot_label,
                       const std::vector<std::string>& allowed) {
    auto* frame = new SlotFrame(parent, 10, 3);
    parent->layout()->addWidget(frame);

    auto* title = new QLabel(QStringLiteral(" ") + QString::fromStdString(slot_label), frame);
    title->setFont(small_font(true));
    set_foreground(title, QColor(0x99, 0x99, 0x99));
    title->setContentsMargins(4, 2, 4, 0);
    frame->layout()->addWidget(title);

    auto* children = new QWidget(frame);
    column(children, 4, 2, 4, 2);
    frame->layout()->addWidget(children);
    // A declared slot that a file left out draws empty.
    if (const BrickList* list = brick.slot(slot_name))
        for (const BrickPtr& child : *list) _render_brick(children, *child, 1);

    auto* add_row = new QWidget(frame);
    auto* add_layout = new QHBoxLayout(add_row);
    add_layout->setContentsMargins(6, 3, 6, 3);
    auto* add = flat_button(QStringLiteral("+ 添加积木"), QColor(0xe0, 0xe0, 0xe0), add_row);
    add->setFont(small_font(false));
    add_layout->addWidget(add);
    add_layout->addStretch(1);
    frame->layout()->addWidget(add_row);

    const BrickPtr self = brick.shared_from_this();
    connect(add, &QPushButton::clicked, this,
            guarded([this, self, frame, slot_name, allowed](bool) { _show_add_menu(frame, *self, slot_name, allowed); }));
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
