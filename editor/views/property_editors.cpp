#include "editor/views/property_editors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "editor/core/value_rules.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/fonts.h"
#include "editor/ui/off_thread.h"
#include "editor/ui/widget_style.h"
#include "editor/views/busy_window.h"
#include "editor/views/local_media.h"
#include "editor/views/prop_entry.h"
#include "editor/views/property_choices.h"
#include "editor/views/stage_widgets.h"
#include "editor/views/value_mark.h"

namespace tovani {

namespace {

const QFont& row_font() {
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 9);
    return font;
}

// A swatch for a text that is not a colour stays neutral rather than failing the drawing.
const QColor NEUTRAL_SWATCH(0xdd, 0xdd, 0xdd);

QString qs(const std::string& s) { return QString::fromStdString(s); }

QColor swatch_colour(const std::string* stored) {
    const QColor colour = stored ? QColor(qs(*stored)) : QColor();
    return colour.isValid() ? colour : NEUTRAL_SWATCH;
}

// Puts the list's entries into the box and shows the list's text: the
// matching entry, or a text outside the list as the placeholder, in the
// colour of a chosen value, since it is the value the brick holds.
void fill_choices(ChoiceBox* combo, const ChoiceList& list) {
    combo->clear();
    int current = -1;
    for (const Choice& entry : list.entries) {
        combo->addItem(qs(entry.shown), qs(entry.stored));
        if (current < 0 && entry.shown == list.shown) current = combo->count() - 1;
    }
    if (current < 0) {
        combo->setPlaceholderText(qs(list.shown));
        QPalette palette = combo->palette();
        palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
        combo->setPalette(palette);
    }
    combo->setCurrentIndex(current);
}

// Whether property `key` of `btype` holds a picture or a video address.
std::optional<MediaKind> media_kind(const std::string& btype, const std::string& key) {
    switch (value_kind(btype, key)) {
    case ValueKind::PictureAddress: return MediaKind::Picture;
    case ValueKind::VideoAddress: return MediaKind::Video;
    default: return std::nullopt;
    }
}

// Shows the value `brick` holds for `key` in `entry`: a picture or video kept
// in the project by its label, before any rule about long values; the label
// is read from the address without copying its megabytes.
void show_in_entry(PropEntry* entry, const Brick& brick, const std::string& key) {
    const std::string* stored = brick.prop(key);
    if (stored && media_kind(brick.btype, key)) {
        if (const std::optional<std::string> label = local_media_label(*stored)) {
            entry->show_stand_in(qs(*label), QStringLiteral("%1：放在工程里的文件。在这里输入网址就会换掉它。").arg(qs(*label)));
            return;
        }
    }
    entry->show_value(stored ? qs(*stored) : QString());
}

}  // namespace

PropertyEditors::PropertyEditors(Document& doc, Dialogs& dialogs, QWidget* window_parent)
    : QObject(window_parent), doc_(doc), dialogs_(dialogs), window_parent_(window_parent) {}

QWidget* PropertyEditors::add_row(QWidget* parent, const Brick& brick, const std::string& key, const std::string& label,
                                  const std::string& kind) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 2, 10 + 4, 2);
    layout->setSpacing(4);
    parent->layout()->addWidget(row);

    auto* cell = new QLabel(qs(label), row);
    cell->setFont(row_font());
    set_foreground(cell, QColor(0x55, 0x55, 0x55));
    cell->setFixedWidth(char_width(cell, 8));
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(cell);

    // The editors' callbacks name their brick by id: one that outlived its
    // brick does nothing.
    const BrickId self = brick.id;
    const std::string* stored = brick.prop(key);

    if (kind == "color") {
        auto* swatch = new ColourSwatch(swatch_colour(stored), row);
        cell->setBuddy(swatch);  // names it for a screen reader, asked only when one listens
        connect(swatch, &ColourSwatch::clicked, this, guarded([this, self, key] { pick_color(self, key); }));
        layout->addWidget(swatch);
        update_value_mark(swatch, brick, key);
        layout->addStretch(1);
        return swatch;
    }

    if (const ChoiceKind* choice = choice_kind(kind)) {
        std::optional<QString> shown_first;
        if (choice->shown_first) shown_first = qs(choice->shown_first(doc_.tree(), stored));
        auto* combo = new ChoiceBox(
            row,
            [this, self, key, choice](ChoiceBox* box) {
                const Brick* b = doc_.in_page(self);
                fill_choices(box, choice->make(doc_.tree(), b ? b->prop(key) : nullptr));
            },
            shown_first);
        combo->setFixedWidth(char_width(combo, choice->width_chars) + 28);
        cell->setBuddy(combo);  // a list is named by its row, not by its value
        // `activated` also fires when the entry already shown is chosen again.
        connect(combo, &QComboBox::activated, this, guarded([this, self, key, combo](int index) {
                    doc_.set_prop(self, key, combo->itemData(index).toString().toStdString(),
                                  Document::PropEdit::Choice);
                }));
        layout->addWidget(combo);
        update_value_mark(combo, brick, key);
        layout->addStretch(1);
        return combo;
    }

    auto* entry = new PropEntry(
        QString(), row,
        [this, self, key](const QString& text) {
            doc_.set_prop(self, key, text.toStdString(), Document::PropEdit::Typing);
        },
        [this] { doc_.end_typing_burst(); });
    entry->setFont(row_font());
    cell->setBuddy(entry);
    entry->setTextMargins(0, 1, 0, 1);
    show_in_entry(entry, brick, key);
    layout->addWidget(entry, 1);
    update_value_mark(entry, brick, key);
    if (const std::optional<MediaKind> media = media_kind(brick.btype, key)) {
        auto* choose = new QPushButton(QStringLiteral("选择文件…"), row);
        choose->setFont(row_font());
        choose->setToolTip(*media == MediaKind::Picture ? QStringLiteral("从电脑里选一张图片，放进工程")
                                                        : QStringLiteral("从电脑里选一个视频，放进工程"));
        connect(choose, &QPushButton::clicked, this,
                guarded([this, self, key, kind = *media](bool) { pick_local_media(self, key, kind); }));
        layout->addWidget(choose);
    }
    return entry;
}

void PropertyEditors::pick_local_media(BrickId brick, const std::string& key, MediaKind kind) {
    const QString path = dialogs_.getOpenFileName(window_parent_, local_media_filters(kind));
    if (path.isEmpty()) return;
    const bool picture = kind == MediaKind::Picture;
    LocalMedia media;
    {
        // A large photo takes a moment to make smaller.
        BusyScope busy(window_parent_, picture ? QStringLiteral("正在读取图片…") : QStringLiteral("正在读取视频…"));
        media = run_off_thread([&] { return read_local_media(kind, path); });
    }
    if (!media.refusal.isEmpty()) {
        dialogs_.error(window_parent_, picture ? QStringLiteral("不能用这张图片") : QStringLiteral("不能用这个视频"),
                       media.refusal);
        return;
    }
    // A step of its own, even right after typing in the entry.
    doc_.end_typing_burst();
    doc_.set_prop(brick, key, media.address, Document::PropEdit::Choice);
}

void PropertyEditors::show_value(QWidget* editor, const Brick& brick, const std::string& key) const {
    const std::string* stored = brick.prop(key);
    update_value_mark(editor, brick, key);
    if (auto* entry = qobject_cast<PropEntry*>(editor)) {
        show_in_entry(entry, brick, key);
    } else if (auto* box = qobject_cast<ChoiceBox*>(editor)) {
        box->refill();
    } else if (auto* swatch = qobject_cast<ColourSwatch*>(editor)) {
        swatch->set_colour(swatch_colour(stored));
    }
}

}  // namespace tovani
