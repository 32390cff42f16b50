#include "editor/views/card_builder.h"

#include <algorithm>

#include <QLabel>
#include <QLayout>

#include "editor/core/brick_moves.h"
#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/views/prop_entry.h"
#include "editor/views/property_editors.h"
#include "editor/views/stage_widgets.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/layouts.h"
#include "editor/ui/widget_style.h"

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

QString folded_summary(std::size_t bricks_inside) {
    if (bricks_inside == 0) return QStringLiteral("里面还没有积木");
    return QStringLiteral("里面有 %1 块积木").arg(bricks_inside);
}

namespace {

// The note under the head, in soft yellow, edited in place: what is typed
// counts once the entry is left or Enter is pressed; an empty note goes.
PropEntry* add_note(Document& doc, QWidget* card, const Brick& brick) {
    auto* row = new QWidget(card);
    column(row, 10, 0, 10 + 4, 4);
    card->layout()->addWidget(row);
    const std::string* stored = doc.bricks().comment(brick);
    const BrickId self = brick.id;
    // Each key is no step: the note counts when the entry is done with.
    auto* entry = new PropEntry(stored ? QString::fromStdString(*stored) : QString(), row, [](const QString&) {}, [] {});
    const auto commit = [&doc, self, entry] {
        if (!entry->too_long()) doc.set_comment(self, entry->text().toStdString());
    };
    QObject::connect(entry, &QLineEdit::editingFinished, entry, guarded(commit));
    entry->setAccessibleName(QStringLiteral("注释"));
    entry->setPlaceholderText(QStringLiteral("写一句注释"));
    QPalette soft = entry->palette();
    soft.setColor(QPalette::Base, QColor(0xFF, 0xF7, 0xC2));
    soft.setColor(QPalette::Text, QColor(0x5A, 0x4A, 0x00));
    entry->setPalette(soft);
    row->layout()->addWidget(entry);
    return entry;
}

QLabel* add_summary(QWidget* card, std::size_t inside) {
    auto* line = new QLabel(folded_summary(inside), card);
    line->setContentsMargins(10, 0, 10, 6);
    set_foreground(line, QColor(0x77, 0x77, 0x77));
    card->layout()->addWidget(line);
    return line;
}

}  // namespace

QString card_warning(const BrickReader& bricks, const Brick& brick) {
    const auto note = misplacement(bricks, brick);
    return note ? QString::fromStdString(*note) : QString();
}

CardBuilder::CardBuilder(Document& doc, PropertyEditors& editors, CardGestures& gestures, AddMenu add_menu)
    : doc_(doc), editors_(editors), gestures_(gestures), add_menu_(std::move(add_menu)) {}

BuiltCard CardBuilder::build(QWidget* parent, const Brick& brick, int depth, bool note_open) const {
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
    // The page's own card is never folded, switched off or noted.
    const bool folded = brick.parent && brick.collapsed;
    const bool has_slots = def ? !def->slots.empty() : !brick.slots.empty();
    if (brick.parent && has_slots)
        head->set_fold_toggle(folded, [&doc, self, folded] { doc.set_collapsed(self, !folded); });
    if (brick.parent && (brick.has_comment || note_open)) {
        built.note = add_note(doc_, built.card, brick);
        built.editors.emplace_back(NOTE_EDITOR, built.note);
    }
    if (brick.parent && brick.disabled) built.card->set_switched_off(true);
    if (folded) {
        add_summary(built.card, doc_.bricks().subtree_size(self) - 1);
        return built;
    }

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
