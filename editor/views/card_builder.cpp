#include "editor/views/card_builder.h"

#include <algorithm>

#include <QLayout>

#include "editor/core/brick_moves.h"
#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/views/property_editors.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {

const QColor UNKNOWN_GREY(0x95, 0xA5, 0xA6);
QString padded_title(const QString& text) { return QStringLiteral("  ") + text + QStringLiteral("  "); }

// Cards of the root have 4 px at the sides, every other card 12 px.
int card_margin(int depth) { return std::max(4, depth * 12); }

// The head buttons of every brick but the root. Each names its brick by id:
// a card that outlived its brick does nothing.
std::vector<CardHead::Button> order_buttons(Document& doc, const Brick& brick) {
    if (!brick.parent) return {};
    const BrickId self = brick.id;
    return {{QStringLiteral("↑"), [&doc, self] { doc.move(self, -1); }},
            {QStringLiteral("↓"), [&doc, self] { doc.move(self, 1); }},
            {QStringLiteral("✕"), [&doc, self] { doc.remove(self); }, false}};
}

}  // namespace

QString card_warning(const BrickReader& bricks, const Brick& brick) {
    const auto note = misplacement(bricks, brick);
    return note ? QString::fromStdString(*note) : QString();
}

CardBuilder::CardBuilder(Document& doc, PropertyEditors& editors, CardGestures& gestures, AddMenu add_menu)
    : doc_(doc), editors_(editors), gestures_(gestures), add_menu_(std::move(add_menu)) {}

BuiltCard CardBuilder::build(QWidget* parent, const Brick& brick, int depth) const {
    const BlockDef* def = doc_.catalogue().find(brick.btype);
    const BrickId self = brick.id;
    // A brick whose type has left the catalogue (its extension was removed)
    // is a grey card with its type, its buttons and its slots as they are,
    // so the user can see it and take it out.
    const QColor colour = def ? QColor(QString::fromStdString(doc_.catalogue().category_colour(def->cat))) : UNKNOWN_GREY;
    const QString title = def ? QString::fromStdString(def->label)
                              : QStringLiteral("未知积木 ") + QString::fromStdString(brick.btype);

    BuiltCard built;
    built.card = new CardFrame(parent, colour, self == doc_.selected_id(), card_margin(depth), 3);
    built.card->set_brick(self, &gestures_);
    Document& doc = doc_;
    auto* head = new CardHead(built.card, padded_title(title), colour, [&doc, self] { doc.select(self); },
                              order_buttons(doc_, brick));
    if (def) head->set_warning(card_warning(doc_.bricks(), brick));
    built.card->set_head(head);
    built.card->layout()->addWidget(head);

    if (!def) {
        // With no definition there is nothing to offer in an add menu.
        for (const auto& [name, children] : brick.slots) add_slot_frame(built, self, name, name, false);
        return built;
    }
    for (const PropDef& prop : def->props)
        built.editors.emplace_back(prop.key, editors_.add_row(built.card, brick, prop.key, prop.label, prop.kind));
    for (const SlotDef& slot : def->slots) {
        SlotFrame* frame = add_slot_frame(built, self, slot.name, slot.label, true);
        // The menu opens by the frame, which outlives its own click.
        frame->set_add_command([add_menu = add_menu_, self, frame, name = slot.name, allowed = slot.allowed] {
            add_menu(frame, self, name, allowed);
        });
    }
    return built;
}

SlotFrame* CardBuilder::add_slot_frame(BuiltCard& built, BrickId brick, const std::string& slot_name,
                                       const std::string& slot_label, bool with_add) const {
    auto* frame = new SlotFrame(built.card, QStringLiteral(" ") + QString::fromStdString(slot_label), 10, 3, with_add);
    frame->set_slot(brick, slot_name);
    built.card->layout()->addWidget(frame);
    built.slot_frames.emplace_back(slot_name, frame);
    return frame;
}

}  // namespace tovani
