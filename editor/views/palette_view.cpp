/*
 * Builds the palette pane: a search field, one tab per category, and a scrolling column of
 * PaletteLabels. render_palette rebuilds that column from the chosen category or from the search
 * results, up to MOST_LISTED labels plus a note for the rest. While searching, `chosen_` indexes
 * the labels and is what Up/Down, Return and Shift+F1 act on. The labels' mouse events drive
 * drag_start, drag_motion and drag_end: the drag floats a ghost and, once moved, hands over to the
 * stage's CardDrag if one is set; a press released without motion adds the block to the selection.
 * Catalogue changes show or hide the extension tab and redraw.
 */
#include "editor/ui/accessible_role.h"
#include "editor/views/palette_view.h"

#include <algorithm>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/core/block_search.h"
#include "editor/core/catalogue.h"
#include "editor/core/unicode.h"
#include "editor/document/document.h"
#include "editor/document/block_catalogue.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/layouts.h"
#include "editor/ui/wheel_redirect.h"
#include "editor/views/card_drag.h"
#include "editor/views/block_help_window.h"
#include "editor/views/drag_ghost.h"
#include "editor/views/long_lists.h"
#include "editor/views/palette_label.h"
#include "editor/views/scrolling_canvas.h"

namespace tovani {

namespace {

// What one label needs: its type, its text, and a colour string for QColor.
struct PaletteEntry {
    std::string btype;
    std::string label;
    std::string colour;
};

std::vector<PaletteEntry> palette_entries(const Catalogue& catalogue, const std::string& category) {
    std::vector<PaletteEntry> entries;
    // Types whose definition the catalogue no longer finds are left out.
    if (category == EXTENSION_CAT) {
        // Every loaded extension type, in load order, in the extension grey.
        for (const auto& [btype, record] : catalogue.extension_records())
            if (const BlockDef* def = catalogue.find(btype)) entries.push_back({btype, def->label, EXTENSION_CAT_COLOR});
        return entries;
    }
    const std::string& colour = catalogue.category_colour(category);
    for (const std::string& btype : catalogue.types_in_category(category))
        entries.push_back({btype, catalogue.find(btype)->label, colour});
    return entries;
}

// Keeps the order search_blocks returns, which is the order of the labels and of `chosen_`.
std::vector<PaletteEntry> search_entries(const Catalogue& catalogue, const std::string& query) {
    std::vector<PaletteEntry> entries;
    for (const std::string& btype : search_blocks(catalogue, query)) {
        const BlockDef* def = catalogue.find(btype);
        entries.push_back({btype, def->label, catalogue.category_colour(def->cat)});
    }
    return entries;
}

// "没有找到「…」的积木", with a long query cut short.
QString nothing_found(const QString& query) {
    constexpr qsizetype SHOWN = 30;
    QString shown = query.trimmed();
    // Cuts the query to 30 UTF-16 units, or to 29 when unit 30 opens a surrogate pair so the pair
    // is not split. A 40-character query shows its first 30 and "…".
    if (shown.size() > SHOWN) shown = shown.left(shown.at(SHOWN - 1).isHighSurrogate() ? SHOWN - 1 : SHOWN) + QStringLiteral("…");
    return QStringLiteral("没有找到「%1」的积木").arg(shown);
}

// A line of grey text under the labels (or in their place).
QLabel* grey_note(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #888;"));
    note->setAccessibleName(text);
    return note;
}

// The search field keeps the keys that steer the results; the window's
// stage keys would otherwise take Up and Down.
class SearchField : public QLineEdit {
public:
    explicit SearchField(PaletteView& palette, QWidget* parent) : QLineEdit(parent), palette_(palette) {
        setPlaceholderText(QStringLiteral("搜索积木…"));
        setAccessibleName(QStringLiteral("搜索积木"));
        setClearButtonEnabled(true);
    }

protected:
    // Up, Down, Esc, Return and Enter, and F1 only with Shift, are kept from the window's
    // shortcuts.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* pressed = static_cast<QKeyEvent*>(event);
            const int key = pressed->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape || key == Qt::Key_Return ||
                key == Qt::Key_Enter || (key == Qt::Key_F1 && (pressed->modifiers() & Qt::ShiftModifier))) {
                event->accept();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
    // Up and Down move the outline without wrapping, Return adds the chosen block, and Esc clears
    // the search.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Up: return run_guarded([this] { palette_.choose_result(-1); });
        case Qt::Key_Down: return run_guarded([this] { palette_.choose_result(1); });
        case Qt::Key_Return:
        case Qt::Key_Enter: return run_guarded([this] { palette_.add_chosen_result(); });
        case Qt::Key_Escape: return run_guarded([this] { palette_.end_search(); });
        case Qt::Key_F1:
            // Shift+F1 asks what the chosen block is; F1 alone is the window's key sheet.
            if (event->modifiers() & Qt::ShiftModifier) return run_guarded([this] { palette_.help_on_chosen_result(); });
            return QLineEdit::keyPressEvent(event);
        default: QLineEdit::keyPressEvent(event);
        }
    }

private:
    PaletteView& palette_;
};

}  // namespace

PaletteView::PaletteView(Document& doc, BlockCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), doc_(doc), catalogue_(catalogue) {
    auto* layout = column(this);
    build_search();
    layout->addWidget(search_->parentWidget());
    build_catbar();
    layout->addWidget(catbar_);

    palette_area_ = new QWidget(this);
    auto* area_layout = column(palette_area_, 4, 4, 4, 4);
    canvas_ = scrolling_canvas(QColor(QStringLiteral("#f0f0f0")), palette_area_);
    // Created without a parent; setWidget gives it to the scroll area.
    palette_ = new QWidget();
    set_accessible_role(palette_, QAccessible::List, QStringLiteral("积木列表"));
    auto* palette_layout = column(palette_, 2, 3, 2, 3);
    palette_layout->setSpacing(6);
    palette_layout->setSizeConstraint(QLayout::SetFixedSize);  // natural size, follows the labels
    canvas_->setWidget(palette_);
    // Only the canvas's own background scrolls the palette.
    canvas_->viewport()->installEventFilter(
        new WheelRedirect([this](int delta) { scroll_by_wheel(canvas_, delta); }, this));
    // The same sink object is installed here on `palette_` and on each label and note in
    // render_palette.
    wheel_sink_ = new WheelSink(this);
    palette_->installEventFilter(wheel_sink_);
    area_layout->addWidget(canvas_);
    layout->addWidget(palette_area_, 1);

    // Every catalogue change, such as an extension loading or being removed, redraws the pane.
    connect(&catalogue_, &BlockCatalogue::changed, this, guarded([this] { on_catalogue_changed(); }));
    render_palette();
}

void PaletteView::build_catbar() {
    catbar_ = new QWidget(this);
    auto* cat_layout = new QHBoxLayout(catbar_);
    cat_layout->setContentsMargins(4 + 2, 2, 4 + 2, 2);
    cat_layout->setSpacing(4);
    cat_group_ = new QButtonGroup(this);
    // Exclusive, so checking a tab unchecks the others.
    cat_group_->setExclusive(true);
    auto add_cat_button = [&](const QString& name) {
        auto* radio = new QRadioButton(name, catbar_);
        cat_group_->addButton(radio);
        cat_layout->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, guarded([this, name](bool) { choose_category(name); }));
        return radio;
    };
    // One tab per category known at start-up; later categories get none.
    for (const auto& [name, colour] : catalogue_.catalogue().categories()) {
        QRadioButton* radio = add_cat_button(QString::fromStdString(name));
        // The tab that matches the starting category begins checked.
        if (radio->text() == current_category_) radio->setChecked(true);
    }
    // Made last, after the category tabs, and hidden until on_catalogue_changed sees an extension
    // record.
    extension_tab_ = add_cat_button(QString::fromUtf8(EXTENSION_CAT));
    extension_tab_->hide();
    cat_layout->addStretch(1);
}

void PaletteView::build_search() {
    auto* holder = new QWidget(this);
    auto* holder_layout = column(holder, 4 + 2, 4, 4 + 2, 2);
    search_ = new SearchField(*this, holder);
    holder_layout->addWidget(search_);
    connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString&) {
                // A new query outlines the first result; leaving search drops the outline.
                chosen_ = searching() ? 0 : -1;
                render_palette();
            }));
}

// Text of only spaces does not count as a search.
bool PaletteView::searching() const { return !unicode::trim(search_->text().toStdString()).empty(); }

void PaletteView::choose_result(int step) {
    // The labels come back in creation order, which is the order render_palette added them.
    const QList<PaletteLabel*> labels = palette_->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly);
    if (!searching() || labels.isEmpty()) return;
    // Clamped, not wrapped: Up on the first result stays on it.
    chosen_ = std::clamp(chosen_ + step, 0, static_cast<int>(labels.size()) - 1);
    for (int i = 0; i < labels.size(); ++i) labels[i]->set_chosen(i == chosen_);
    canvas_->ensureWidgetVisible(labels[chosen_]);
}

void PaletteView::add_chosen_result() {
    const QList<PaletteLabel*> labels = palette_->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly);
    // Checked against the labels drawn now, since the list may have shrunk since `chosen_` was
    // set.
    if (!searching() || chosen_ < 0 || chosen_ >= labels.size()) return;
    doc_.add_to_selected(labels[chosen_]->btype());
}

void PaletteView::help_on_chosen_result() {
    const QList<PaletteLabel*> labels = palette_->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly);
    if (!searching() || chosen_ < 0 || chosen_ >= labels.size()) return;
    show_block_help(doc_, labels[chosen_]->btype(), nullptr, this);
}

// Clearing fires textChanged, which resets `chosen_` and redraws the current category.
void PaletteView::end_search() { search_->clear(); }

void PaletteView::choose_category(const QString& category) {
    current_category_ = category;
    for (QAbstractButton* button : cat_group_->buttons())
        if (button->text() == category) button->setChecked(true);
    // A tab ends a search; clearing the field draws the tab's blocks.
    if (!search_->text().isEmpty())
        search_->clear();
    else
        render_palette();
}

void PaletteView::render_palette() {
    // Every label and note is rebuilt; nothing is reused between calls.
    remove_child_widgets(palette_);
    QLayout* layout = palette_->layout();
    const Catalogue& catalogue = catalogue_.catalogue();
    const auto entries = searching() ? search_entries(catalogue, search_->text().toStdString())
                                     : palette_entries(catalogue, current_category_.toStdString());
    // At most MOST_LISTED labels. With 30000 entries, 200 are drawn and the note reports 29800
    // more.
    const auto listed = std::min<std::size_t>(entries.size(), MOST_LISTED);
    for (std::size_t i = 0; i < listed; ++i) {
        const PaletteEntry& entry = entries[i];
        auto* label = new PaletteLabel(*this, entry.btype, QStringLiteral("  ") + QString::fromStdString(entry.label),
                                       QColor(QString::fromStdString(entry.colour)), palette_);
        // Before addWidget, `count()` is this label's index, so label i is outlined when i equals
        // `chosen_`.
        if (searching()) label->set_chosen(layout->count() == chosen_);
        // Labels do not scroll the palette: only the canvas background does.
        label->installEventFilter(wheel_sink_);
        layout->addWidget(label);
    }
    const auto add_note = [&](const QString& text) {
        QLabel* note = grey_note(text, palette_);
        note->installEventFilter(wheel_sink_);
        layout->addWidget(note);
        return note;
    };
    // Without labels the palette is as narrow as its text: the note wraps at the pane's width instead.
    if (entries.empty() && searching())
        add_note(nothing_found(search_->text()))->setFixedWidth(std::max(canvas_->viewport()->width() - 2 * 2 - 8, 60));
    if (entries.size() > listed) {
        add_note(more_not_listed(static_cast<qsizetype>(entries.size() - listed),
                                 searching() ? QStringLiteral("个结果") : QStringLiteral("个积木"),
                                 searching() ? QStringLiteral("多输入几个字") : QStringLiteral("用上面的搜索找")));
    }
    // Activating first lets adjustSize give `palette_` its new size at once.
    layout->activate();
    palette_->adjustSize();
}

void PaletteView::on_catalogue_changed() {
    // Shown by the first registration, where the five tabs end; hidden with the last type.
    const bool no_extensions = catalogue_.catalogue().extension_records().empty();
    extension_tab_->setVisible(!no_extensions);
    // Removing the last extension type while its tab is open moves to the "结构" tab;
    // choose_category then redraws.
    if (no_extensions && current_category_ == QString::fromUtf8(EXTENSION_CAT))
        choose_category(QStringLiteral("结构"));
    else
        render_palette();
}

void PaletteView::set_stage_drop(CardDrag* drop) {
    // The old drop's signals no longer reach this view; a null drop means only clicks add blocks.
    if (drop_) disconnect(drop_, nullptr, this, nullptr);
    drop_ = drop;
    if (!drop_) return;
    // Esc, or a new tree, ended the drag on the stage: the ghost goes too.
    connect(drop_, &CardDrag::ended, this, [this] {
        // Only a moved drag has a ghost; a press not yet moved keeps its state for the release.
        if (!drag_moved_) return;
        clear_drag_ghost();
        drag_type_.reset();
        drag_moved_ = false;
    });
}

void PaletteView::drag_start(const std::string& btype, QWidget* label) {
    // Records the press only; nothing shows until the first motion.
    drag_type_ = btype;
    drag_label_ = label;
    drag_moved_ = false;
}

void PaletteView::drag_motion(QMouseEvent* event) {
    if (!drag_type_) return;
    const QPoint global = event->globalPosition().toPoint();
    // Any motion with the button held counts: the first one builds the ghost and starts the drag
    // on the stage.
    if (!drag_moved_) {
        drag_moved_ = true;
        const BlockDef* def = catalogue_.catalogue().find(*drag_type_);
        if (!def) return;  // the type left the catalogue mid-gesture; release still clears
        clear_drag_ghost();
        drag_win_ = make_drag_ghost(window(), QString::fromStdString(def->label),
                                    QColor(QString::fromStdString(catalogue_.catalogue().category_colour(def->cat))));
        drag_win_->show();
        if (drop_) drop_->begin_new(*drag_type_, global, drag_label_);
    }
    if (drag_win_) drag_win_->move(drag_ghost_position(global));
    // Later motion moves the ghost and, while the stage drag is active, its drop mark.
    if (drop_ && drop_->active()) drop_->motion(global);
}

void PaletteView::drag_end(const QPoint& global) {
    if (!drag_type_) return;
    const std::string btype = *drag_type_;
    // Decided before the state below is cleared.
    const bool on_stage = drag_moved_ && drop_ && drop_->active();
    // The drag is over before placement runs, so a failure there leaves no ghost behind.
    clear_drag_ghost();
    drag_type_.reset();
    drag_moved_ = false;
    if (on_stage) drop_->finish(global);  // into the marked slot, else by smart placement
    else doc_.add_to_selected(btype);
    // Emitted after either way of placing.
    Q_EMIT placedByPointer();
}

void PaletteView::clear_drag_ghost() {
    if (drag_win_) {
        drag_win_->hide();
        // Hidden at once; deleted when control returns to the event loop.
        drag_win_->deleteLater();
    }
    drag_win_ = nullptr;
}

}  // namespace tovani
