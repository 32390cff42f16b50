#include "editor/views/palette_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/extensions/extensions.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/layouts.h"
#include "editor/ui/wheel_redirect.h"
#include "editor/views/drag_ghost.h"
#include "editor/views/palette_label.h"
#include "editor/views/scrolling_canvas.h"

namespace tovani {

namespace {

struct PaletteEntry {
    std::string btype;
    std::string label;
    std::string colour;
};

std::vector<PaletteEntry> palette_entries(const ExtensionRecords& extensions, const std::string& category) {
    std::vector<PaletteEntry> entries;
    if (category == EXTENSION_CAT) {
        // Every loaded extension type, in load order, in the extension grey.
        for (const auto& [btype, record] : extensions)
            if (const BlockDef* def = find_block(btype)) entries.push_back({btype, def->label, EXTENSION_CAT_COLOR});
        return entries;
    }
    const std::string& colour = category_colour(category);
    for (const std::string& btype : types_in_category(category))
        entries.push_back({btype, find_block(btype)->label, colour});
    return entries;
}

}  // namespace

PaletteView::PaletteView(Document& doc, Extensions& extensions, QWidget* parent)
    : QWidget(parent), doc_(doc), extensions_(extensions) {
    auto* layout = column(this);
    build_catbar();
    layout->addWidget(catbar_);

    palette_area_ = new QWidget(this);
    auto* area_layout = column(palette_area_, 4, 4, 4, 4);
    pal_canvas_ = scrolling_canvas(QColor(QStringLiteral("#f0f0f0")), palette_area_);
    palette_ = new QWidget();
    auto* palette_layout = column(palette_, 2, 3, 2, 3);
    palette_layout->setSpacing(6);
    palette_layout->setSizeConstraint(QLayout::SetFixedSize);  // natural size, follows the labels
    pal_canvas_->setWidget(palette_);
    // Only the canvas's own background scrolls the palette.
    pal_canvas_->viewport()->installEventFilter(
        new WheelRedirect([this](int delta) { scroll_by_wheel(pal_canvas_, delta); }, this));
    wheel_sink_ = new WheelSink(this);
    palette_->installEventFilter(wheel_sink_);
    area_layout->addWidget(pal_canvas_);
    layout->addWidget(palette_area_, 1);

    connect(&extensions_, &Extensions::changed, this, guarded([this] { on_extensions_changed(); }));
    render_palette();
}

void PaletteView::build_catbar() {
    catbar_ = new QWidget(this);
    auto* cat_layout = new QHBoxLayout(catbar_);
    cat_layout->setContentsMargins(4 + 2, 2, 4 + 2, 2);
    cat_layout->setSpacing(4);
    cat_group_ = new QButtonGroup(this);
    cat_group_->setExclusive(true);
    auto add_cat_button = [&](const QString& name) {
        auto* radio = new QRadioButton(name, catbar_);
        cat_group_->addButton(radio);
        cat_layout->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, guarded([this, name](bool) { choose_category(name); }));
        return radio;
    };
    // One tab per category known at start-up; later categories get none.
    for (const auto& [name, colour] : CATS) {
        QRadioButton* radio = add_cat_button(QString::fromStdString(name));
        if (radio->text() == cat_var_) radio->setChecked(true);
    }
    cat_ext_btn_ = add_cat_button(QString::fromUtf8(EXTENSION_CAT));
    cat_ext_btn_->hide();
    cat_layout->addStretch(1);
}

void PaletteView::choose_category(const QString& category) {
    cat_var_ = category;
    for (QAbstractButton* button : cat_group_->buttons())
        if (button->text() == category) button->setChecked(true);
    render_palette();
}

void PaletteView::render_palette() {
    remove_child_widgets(palette_);
    QLayout* layout = palette_->layout();
    for (const auto& entry : palette_entries(extensions_.records(), cat_var_.toStdString())) {
        auto* label = new PaletteLabel(*this, entry.btype, QStringLiteral("  ") + QString::fromStdString(entry.label),
                                       QColor(QString::fromStdString(entry.colour)), palette_);
        // Labels do not scroll the palette: only the canvas background does.
        label->installEventFilter(wheel_sink_);
        layout->addWidget(label);
    }
    layout->activate();
    palette_->adjustSize();
}

void PaletteView::on_extensions_changed() {
    // Shown by the first registration, where the five tabs end; hidden with the last type.
    cat_ext_btn_->setVisible(!extensions_.empty());
    if (extensions_.empty() && cat_var_ == QString::fromUtf8(EXTENSION_CAT))
        choose_category(QStringLiteral("结构"));
    else
        render_palette();
}

void PaletteView::drag_start(const std::string& btype) {
    drag_type_ = btype;
    drag_moved_ = false;
}

void PaletteView::drag_motion(QMouseEvent* event) {
    if (!drag_type_) return;
    if (!drag_moved_) {
        drag_moved_ = true;
        const BlockDef* def = find_block(*drag_type_);
        if (!def) return;  // the type left the catalogue mid-gesture; release still clears
        clear_drag_ghost();
        drag_win_ = make_drag_ghost(window(), QString::fromStdString(def->label),
                                    QColor(QString::fromStdString(category_colour(def->cat))));
        drag_win_->show();
    }
    if (drag_win_) drag_win_->move(drag_ghost_position(event->globalPosition().toPoint()));
}

void PaletteView::drag_end() {
    if (!drag_type_) return;
    const std::string btype = *drag_type_;
    // The drag is over before placement runs, so a failure there leaves no ghost behind.
    clear_drag_ghost();
    drag_type_.reset();
    drag_moved_ = false;
    doc_.add_to_selected(btype);
}

void PaletteView::clear_drag_ghost() {
    if (drag_win_) {
        drag_win_->hide();
        drag_win_->deleteLater();
    }
    drag_win_ = nullptr;
}

}  // namespace tovani
