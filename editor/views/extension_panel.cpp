/*
 * Builds the side panel that lists the loaded extension blocks and offers importing new ones from
 * a local .py file or a web address. build_panel lays out a back button, a scrolling list that
 * fill_list rebuilds on each change of the block catalogue, and a clickable card that folds the
 * import controls open and shut. Both import paths check their input, then ask the safety
 * question, then hand a script producer to load_and_report, which runs the injected loader,
 * remembers the code with its source and reports success or failure through Dialogs. A row's
 * remove button uninstalls that block type.
 */
#include "editor/views/extension_panel.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/ui/callback_guard.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/ui/fonts.h"
#include "editor/core/unicode.h"
#include "editor/ui/widget_style.h"
#include "editor/extensions/background_load.h"
#include "editor/views/long_lists.h"
#include "editor/extensions/extension_fetch.h"
#include "editor/extensions/extension_safety.h"
#include "editor/extensions/extensions.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/layouts.h"
#include "editor/extensions/host_link.h"

namespace tovani {
namespace {

const QString kFont = QStringLiteral("微软雅黑");

// Adds `widget` to `layout` with outer margins, as a holder of its own.
QWidget* add_spaced(QVBoxLayout* layout, QWidget* widget, int left, int top, int right, int bottom, bool stretch) {
    // The holder takes the widget's current parent, so it joins the same widget tree; the widget
    // is then moved into the holder.
    auto* holder = new QWidget(widget->parentWidget());
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(left, top, right, bottom);
    row->setSpacing(0);
    widget->setParent(holder);
    row->addWidget(widget, stretch ? 1 : 0);
    // Without stretch the widget keeps its size hint and the trailing stretch pushes it to the
    // left edge.
    if (!stretch) row->addStretch(1);
    layout->addWidget(holder);
    return holder;
}

QLabel* text_label(const QString& text, QWidget* parent, const QFont& font, const char* colour = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    if (colour) set_foreground(label, QColor(QString::fromLatin1(colour)));
    return label;
}

std::string to_std(const QString& text) { return text.toStdString(); }

// A scroll area as tall as what it holds; when the pane is shorter it
// scrolls, keeping three rows at least.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Reports the held widget's own hint, so the layout gives the area no more height than its
    // rows need.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    // With rows 200 px tall the minimum height is 72, with rows 40 px tall it is 40: the area
    // never asks for more than min(content, 72).
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 72)}; }

protected:
    // Rows come and show later than they are added: follow their layout.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A LayoutRequest on the held widget means its rows changed; updateGeometry makes the
        // enclosing layout read the new sizeHint.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

ExtensionPanel::ExtensionPanel(Extensions& extensions, Dialogs& dialogs, ExtensionLoader load, QWidget* dialog_parent,
                               QWidget* parent)
    : QFrame(parent),
      extensions_(extensions),
      dialogs_(dialogs),
      load_(std::move(load)),
      dialog_parent_(dialog_parent),
      fetch_timeout_ms_(FETCH_TIMEOUT_MS) {
    // build_panel must run first: refresh_list returns early while ext_list_frame_ is still null.
    build_panel();
    refresh_list();
    // Each change signal of the block catalogue rebuilds the rows.
    connect(&extensions_.catalogue(), &BlockCatalogue::changed, this, guarded([this] { refresh_list(); }));
}

void ExtensionPanel::build_panel() {
    QFrame* panel = this;
    auto* layout = column(panel);

    auto* back = new QPushButton(QStringLiteral("← 返回积木库"), panel);
    connect(back, &QPushButton::clicked, this, guarded([this](bool) { Q_EMIT backRequested(); }));
    add_spaced(layout, back, 6, 6, 6, 4, false);

    add_spaced(layout, text_label(QStringLiteral("已加载"), panel, ui_font(kFont, 10, true)), 8, 4, 0, 2, false);

    // The list is as tall as its rows; when they outgrow the pane it
    // scrolls instead of squeezing them.
    list_scroll_ = new FittingScrollArea(panel);
    // A Maximum vertical policy lets the area shrink below its hint but never grow past it, so
    // spare height goes to the final stretch.
    list_scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    list_scroll_->setFrameShape(QFrame::NoFrame);
    list_scroll_->setWidgetResizable(true);
    list_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ext_list_frame_ = new QFrame(list_scroll_);
    column(ext_list_frame_);
    list_scroll_->setWidget(ext_list_frame_);
    add_spaced(layout, list_scroll_, 8, 0, 8, 0, true);

    add_spaced(layout, text_label(QStringLiteral("可用扩展"), panel, ui_font(kFont, 10, true)), 8, 12, 0, 2, false);

    custom_card_ = new QFrame(panel);
    custom_card_->setFrameShape(QFrame::Box);
    custom_card_->setFrameShadow(QFrame::Plain);
    custom_card_->setLineWidth(1);
    set_background(custom_card_, QColor(QStringLiteral("#f7f7f7")));
    custom_card_->setCursor(Qt::PointingHandCursor);
    // The panel filters the card's own mouse presses to toggle the import area; see eventFilter.
    custom_card_->installEventFilter(this);
    auto* card_layout = column(custom_card_);
    card_layout->setContentsMargins(1, 1, 1, 1);  // inside the border
    add_spaced(layout, custom_card_, 8, 4, 8, 4, true);

    auto* title = text_label(QStringLiteral("+ 自定义扩展"), custom_card_, ui_font(kFont, 10, true));
    title->setCursor(Qt::PointingHandCursor);
    add_spaced(card_layout, title, 10, 8, 0, 2, false);
    auto* subtitle = text_label(QStringLiteral("从本地文件或网址导入"), custom_card_, ui_font(kFont, 8), "#999");
    subtitle->setCursor(Qt::PointingHandCursor);
    add_spaced(card_layout, subtitle, 10, 0, 0, 8, false);

    custom_area_ = new QWidget(custom_card_);
    set_background(custom_area_, QApplication::palette().color(QPalette::Window));
    custom_area_->setCursor(Qt::ArrowCursor);
    auto* area_layout = column(custom_area_);
    QWidget* area_holder = add_spaced(card_layout, custom_area_, 10, 0, 10, 8, true);
    // Both the holder and the area start hidden; toggle_custom shows and hides them together.
    area_holder->hide();
    custom_area_->hide();

    auto* import_file = new QPushButton(QStringLiteral("导入本地 .py"), custom_area_);
    connect(import_file, &QPushButton::clicked, this, guarded([this](bool) { import_ext_file(); }));
    add_spaced(area_layout, import_file, 0, 2, 0, 2, true);

    auto* url_row = new QWidget(custom_area_);
    // Presses between the entry and the button belong to the row, not the card.
    url_row->setAttribute(Qt::WA_NoMousePropagation);
    auto* row_layout = new QHBoxLayout(url_row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(4);
    ext_url_ = new QLineEdit(url_row);
    ext_url_->setFont(ui_font(kFont, 9));
    row_layout->addWidget(ext_url_, 1);
    auto* load = new QPushButton(QStringLiteral("加载"), url_row);
    load->setFixedWidth(char_width(load, 6) + 12);
    connect(load, &QPushButton::clicked, this, guarded([this](bool) { import_ext_url(); }));
    row_layout->addWidget(load);
    add_spaced(area_layout, url_row, 0, 2, 0, 2, true);

    auto* hint = text_label(QStringLiteral("网址填 .py 文件的直链，如 GitHub raw 链接"), custom_area_, ui_font(kFont, 7), "#aaa");
    hint->setWordWrap(true);
    // A fixed width makes the wrapped hint break into lines instead of widening the panel.
    hint->setFixedWidth(170);
    hint->setAttribute(Qt::WA_NoMousePropagation);
    add_spaced(area_layout, hint, 0, 2, 0, 4, false);

    // The final stretch takes any spare height, keeping the sections packed at the top.
    layout->addStretch(1);
}

bool ExtensionPanel::eventFilter(QObject* watched, QEvent* event) {
    // Presses on the card, its two texts and the bare area arrive here;
    // the controls inside the area keep theirs.
    if (watched == custom_card_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true consumes the press, so the card itself never sees it.
        run_guarded([this] { toggle_custom(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ExtensionPanel::toggle_custom() {
    // The holder carries the area's margins, so both go together.
    custom_expanded_ = !custom_expanded_;
    custom_area_->parentWidget()->setVisible(custom_expanded_);
    custom_area_->setVisible(custom_expanded_);
}

void ExtensionPanel::refresh_list() {
    // Guards calls that arrive before build_panel has made the list frame.
    if (!ext_list_frame_) return;
    fill_list();
    // The scroll area's hint depends on the new rows, so its geometry is refreshed after filling.
    list_scroll_->updateGeometry();
}

void ExtensionPanel::fill_list() {
    // All earlier rows are dropped first, so each refresh draws the list from scratch.
    remove_child_widgets(ext_list_frame_);
    // The frame's layout is the column made in build_panel, which add_spaced uses as a
    // QVBoxLayout, so the static cast holds.
    auto* layout = static_cast<QVBoxLayout*>(ext_list_frame_->layout());

    // Known once a host has run: a kernel without Landlock cannot fence files in.
    if (extensions_.registry().link().files_fenced() == false) {
        auto* open = text_label(QStringLiteral("这台电脑不支持隔离文件：扩展仍能读写你的文件"), ext_list_frame_,
                                ui_font(kFont, 8), "#c0392b");
        open->setWordWrap(true);
        add_spaced(layout, open, 4, 2, 0, 4, true);
    }
    // With no extensions the list holds only the placeholder, after the warning line when that is
    // shown.
    if (extensions_.empty()) {
        auto* none = text_label(QStringLiteral("（暂无）"), ext_list_frame_, ui_font(kFont, 9), "#bbb");
        add_spaced(layout, none, 4, 2, 0, 2, false);
        return;
    }
    int listed = 0;
    for (const auto& [btype, record] : extensions_.records()) {
        // listed is compared before it is incremented: once MOST_LISTED rows are drawn, the next
        // record writes one note naming how many remain and stops; with 25 records and a limit of
        // 20, twenty rows appear and the note counts 5.
        if (listed++ == MOST_LISTED) {
            const auto rest = static_cast<qsizetype>(extensions_.records().size()) - MOST_LISTED;
            add_spaced(layout, text_label(more_not_listed(rest, QStringLiteral("种积木")), ext_list_frame_, ui_font(kFont, 9), "#888"),
                       4, 2, 0, 2, false);
            break;
        }
        auto* row = new QFrame(ext_list_frame_);
        set_background(row, Qt::white);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->setSpacing(0);

        // The name comes from the catalogue's definition of the type, or is the raw type when none
        // is found; the type itself is also shown small and grey beside it.
        const BlockDef* def = extensions_.catalogue().catalogue().find(btype);
        const QString label = QString::fromStdString(def ? def->label : btype);
        auto* name = text_label(label, row, ui_font(kFont, 9));
        name->setContentsMargins(6, 3, 6, 3);
        row_layout->addWidget(name);
        auto* type = text_label(QString::fromStdString(btype), row, ui_font(kFont, 7), "#aaa");
        type->setContentsMargins(4, 0, 4, 0);
        row_layout->addWidget(type);
        row_layout->addStretch(1);

        auto* remove = new QPushButton(QStringLiteral("✕"), row);
        remove->setFlat(true);
        remove->setFixedWidth(char_width(remove, 2) + 8);
        // A flat button paints no palette background; one small sheet does.
        remove->setStyleSheet(QStringLiteral("QPushButton { background: #eee; border: none; }"));
        // Queued: the row and this button are destroyed by the removal.
        connect(
            remove, &QPushButton::clicked, this,
            guarded([this, btype = btype](bool) { uninstall_ext_by_type(btype); }), Qt::QueuedConnection);
        row_layout->addSpacing(4);
        row_layout->addWidget(remove);
        row_layout->addSpacing(4);

        add_spaced(layout, row, 0, 1, 0, 1, true);
    }
}

bool ExtensionPanel::confirm_extension_safety(const QString& source) {
    // The shared question is told whether files are fenced; any value other than false counts as
    // fenced here.
    return tovani::confirm_extension_safety(dialogs_, dialog_parent_, source,
                                            extensions_.registry().link().files_fenced() != false);
}

void ExtensionPanel::import_ext_file() {
    const QString path = dialogs_.getOpenFileName(
        dialog_parent_, {QStringLiteral("Python 扩展 (*.py)"), all_files_filter()});
    // An empty path ends the import with nothing shown.
    if (path.isEmpty()) return;
    const QString failure_head = QStringLiteral("扩展加载出错：");
    // The file is read before the question, so that it is asked only about a script.
    std::string code;
    try {
        code = read_extension_file(to_std(path));
    } catch (const std::exception& e) {
        // A read failure is reported under the local-file heading, and nothing is asked or loaded.
        report_failure(failure_head, e.what());
        return;
    }
    if (!confirm_extension_safety(QStringLiteral("本地文件：") + path)) return;
    // The producer only hands back the text already read; false marks this as a local file for the
    // loading message and the remembered source.
    load_and_report(to_std(path), failure_head, [&] { return code; }, false);
}

void ExtensionPanel::import_ext_url() {
    const std::string address = unicode::trim(to_std(ext_url_->text()));
    // The address is trimmed first; a blank entry does nothing.
    if (address.empty()) return;
    const QString failure_head = QStringLiteral("线上扩展加载出错：");
    const QString where = QString::fromStdString(address);
    try {
        // The address is checked before the safety question, so a rejected address is reported
        // without asking.
        check_extension_address(where);
    } catch (const std::exception& e) {
        report_failure(failure_head, e.what());
        return;
    }
    if (!confirm_extension_safety(QStringLiteral("线上网址：") + where)) return;
    // Here the producer downloads, with the panel's timeout, only when load_ calls it, after the
    // user has agreed.
    load_and_report(address, failure_head, [&] { return fetch_extension_source(where, fetch_timeout_ms_); }, true);
}

void ExtensionPanel::report_failure(const QString& failure_head, const std::string& reason) {
    dialogs_.error(dialog_parent_, QStringLiteral("加载失败"), failure_head + "\n" + QString::fromStdString(reason));
}

void ExtensionPanel::load_and_report(const std::string& source, const QString& failure_head,
                                     const std::function<std::string()>& script, bool fetch_first) {
    try {
        // The types present before loading are recorded so types_added can work out which ones
        // this script brought.
        const std::vector<std::string> before = loaded_types(extensions_);
        const std::string code =
            load_(dialog_parent_, fetch_first ? QStringLiteral("正在下载扩展…") : QStringLiteral("正在加载扩展…"), script,
                  source);
        // Kept for projects that need it again ("本地文件：…" as the safety question named it).
        extensions_.memory().remember(
            code, (fetch_first ? QStringLiteral("线上网址：") : QStringLiteral("本地文件：")) + QString::fromStdString(source),
            types_added(before, extensions_));
        // Success is reported only after the code is remembered; an exception from loading or
        // remembering goes to the single failure report below.
        dialogs_.information(dialog_parent_, QStringLiteral("扩展"), QStringLiteral("扩展加载成功！"));
    } catch (const std::exception& e) {
        report_failure(failure_head, e.what());
    }
}

void ExtensionPanel::uninstall_ext_by_type(const std::string& btype) { extensions_.uninstall(btype); }

}  // namespace tovani
