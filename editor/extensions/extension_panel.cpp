/*
 * Runs the extension panel in the left pane: it swaps the block palette for a list of loaded
 * extension types and an import card, and takes each import from the safety question to
 * registration. The widgets are built once, on first show; the loaded-types list is torn down and
 * rebuilt from app_.extensions on each refresh. Imports from a file and from an address both pass
 * the safety question and then load_and_report, which reads or fetches the script, runs it off the
 * interface thread under a busy window, registers its records and reports the result. Removals go
 * through the registry, then update the tab, palette and page.
 */
#include "editor/extensions/extension_panel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/core/fonts.h"
#include "editor/core/unicode.h"
#include "editor/core/widget_style.h"
#include "editor/extensions/background_load.h"
#include "editor/extensions/busy_window.h"
#include "editor/extensions/extension_fetch.h"
#include "editor/extensions/extension_script.h"
#include "editor/extensions/python_runtime.h"

namespace tovani {
namespace {

const QString kFont = QStringLiteral("微软雅黑");

// A vertical layout flush with its widget, used to stack rows.
QVBoxLayout* column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Adds `widget` to `layout` with outer margins, as a holder of its own.
QWidget* add_spaced(QVBoxLayout* layout, QWidget* widget, int left, int top, int right, int bottom, bool stretch) {
    // The holder takes the widget's current parent, so deleting a frame's direct children also
    // deletes these holders. Without stretch, a trailing stretch keeps the widget at its natural
    // width on the left.
    auto* holder = new QWidget(widget->parentWidget());
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(left, top, right, bottom);
    row->setSpacing(0);
    widget->setParent(holder);
    row->addWidget(widget, stretch ? 1 : 0);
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

}  // namespace

ExtensionPanel::ExtensionPanel(App& app)
    : QObject(&app), app_(app), registry_(app.extensions), fetch_timeout_ms_(FETCH_TIMEOUT_MS) {
    setObjectName(QStringLiteral("extension_panel"));
}

// Looks for the panel by object name among the app's direct children; otherwise it creates one,
// which the constructor parents to the app, so later calls return the same panel.
ExtensionPanel& ExtensionPanel::of(App& app) {
    if (auto* panel = app.findChild<ExtensionPanel*>(QStringLiteral("extension_panel"), Qt::FindDirectChildrenOnly))
        return *panel;
    return *new ExtensionPanel(app);
}

void ExtensionPanel::_show_ext_manager() {
    // When the panel is already shown, the call switches back to the palette and its title.
    if (app_.ext_panel->isVisible()) {
        app_.ext_panel->hide();
        app_.catbar->show();
        app_.palette_area->show();
        app_.left_title->setText(QStringLiteral("积木库（可拖到中间）"));
        return;
    }
    // The panel is built only once, on its first showing; the flag is kept on the app.
    if (!app_._ext_panel_built) {
        _build_ext_panel();
        app_._ext_panel_built = true;
    }
    app_.palette_area->hide();
    app_.catbar->hide();
    app_.ext_panel->show();
    app_.left_title->setText(QStringLiteral("扩展市场"));
    // Rebuilt on each showing so that the list matches the current catalogue.
    _refresh_ext_panel();
}

void ExtensionPanel::_build_ext_panel() {
    QFrame* panel = app_.ext_panel;
    auto* layout = column(panel);

    auto* back = new QPushButton(QStringLiteral("← 返回积木库"), panel);
    connect(back, &QPushButton::clicked, this, guarded([this](bool) { app_._show_ext_manager(); }));
    add_spaced(layout, back, 6, 6, 6, 4, false);

    add_spaced(layout, text_label(QStringLiteral("已加载"), panel, ui_font(kFont, 10, true)), 8, 4, 0, 2, false);

    _ext_list_frame = new QFrame(panel);
    column(_ext_list_frame);
    add_spaced(layout, _ext_list_frame, 8, 0, 8, 0, true);

    add_spaced(layout, text_label(QStringLiteral("可用扩展"), panel, ui_font(kFont, 10, true)), 8, 12, 0, 2, false);

    _custom_card = new QFrame(panel);
    _custom_card->setFrameShape(QFrame::Box);
    _custom_card->setFrameShadow(QFrame::Plain);
    _custom_card->setLineWidth(1);
    set_background(_custom_card, QColor(QStringLiteral("#f7f7f7")));
    _custom_card->setCursor(Qt::PointingHandCursor);
    // Presses on the card reach eventFilter, which opens or closes the import area.
    _custom_card->installEventFilter(this);
    auto* card_layout = column(_custom_card);
    card_layout->setContentsMargins(1, 1, 1, 1);  // inside the border
    add_spaced(layout, _custom_card, 8, 4, 8, 4, true);

    auto* title = text_label(QStringLiteral("+ 自定义扩展"), _custom_card, ui_font(kFont, 10, true));
    title->setCursor(Qt::PointingHandCursor);
    add_spaced(card_layout, title, 10, 8, 0, 2, false);
    auto* subtitle = text_label(QStringLiteral("从本地文件或网址导入"), _custom_card, ui_font(kFont, 8), "#999");
    subtitle->setCursor(Qt::PointingHandCursor);
    add_spaced(card_layout, subtitle, 10, 0, 0, 8, false);

    _custom_area = new QWidget(_custom_card);
    set_background(_custom_area, QApplication::palette().color(QPalette::Window));
    // Overrides the card's pointing-hand cursor inside the area.
    _custom_area->setCursor(Qt::ArrowCursor);
    auto* area_layout = column(_custom_area);
    QWidget* area_holder = add_spaced(card_layout, _custom_area, 10, 0, 10, 8, true);
    // The holder and the area both start hidden; _toggle_custom shows or hides them together.
    area_holder->hide();
    _custom_area->hide();

    auto* import_file = new QPushButton(QStringLiteral("导入本地 .py"), _custom_area);
    connect(import_file, &QPushButton::clicked, this, guarded([this](bool) { _import_ext_file(); }));
    add_spaced(area_layout, import_file, 0, 2, 0, 2, true);

    auto* url_row = new QWidget(_custom_area);
    // Presses between the entry and the button belong to the row, not the card.
    url_row->setAttribute(Qt::WA_NoMousePropagation);
    auto* row_layout = new QHBoxLayout(url_row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(4);
    _ext_url = new QLineEdit(url_row);
    _ext_url->setFont(ui_font(kFont, 9));
    row_layout->addWidget(_ext_url, 1);
    auto* load = new QPushButton(QStringLiteral("加载"), url_row);
    // Wide enough for six characters plus padding.
    load->setFixedWidth(char_width(load, 6) + 12);
    connect(load, &QPushButton::clicked, this, guarded([this](bool) { _import_ext_url(); }));
    row_layout->addWidget(load);
    add_spaced(area_layout, url_row, 0, 2, 0, 2, true);

    auto* hint = text_label(QStringLiteral("网址填 .py 文件的直链，如 GitHub raw 链接"), _custom_area, ui_font(kFont, 7), "#aaa");
    hint->setWordWrap(true);
    hint->setFixedWidth(170);
    hint->setAttribute(Qt::WA_NoMousePropagation);
    add_spaced(area_layout, hint, 0, 2, 0, 4, false);

    // Pushes every section to the top of the panel.
    layout->addStretch(1);
}

bool ExtensionPanel::eventFilter(QObject* watched, QEvent* event) {
    // Presses on the card, its two texts and the bare area arrive here;
    // the controls inside the area keep theirs.
    if (watched == _custom_card && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        run_guarded([this] { _toggle_custom(); });
        // Returning true consumes the press so that it goes no further.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ExtensionPanel::_toggle_custom() {
    // The holder carries the area's margins, so both go together.
    _custom_expanded = !_custom_expanded;
    _custom_area->parentWidget()->setVisible(_custom_expanded);
    _custom_area->setVisible(_custom_expanded);
}

void ExtensionPanel::_refresh_ext_panel() {
    // Does nothing until the panel has been built.
    if (!_ext_list_frame) return;
    // Deletes the holders of the previous rows; the layout belongs to the frame and is reused.
    qDeleteAll(_ext_list_frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* layout = static_cast<QVBoxLayout*>(_ext_list_frame->layout());

    // With no extension types loaded, the list shows one placeholder row.
    if (app_.extensions.empty()) {
        auto* none = text_label(QStringLiteral("（暂无）"), _ext_list_frame, ui_font(kFont, 9), "#bbb");
        add_spaced(layout, none, 4, 2, 0, 2, false);
        return;
    }
    for (const auto& [btype, record] : app_.extensions) {
        auto* row = new QFrame(_ext_list_frame);
        set_background(row, Qt::white);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->setSpacing(0);

        // The row shows the block's label when the catalogue has a definition for it, and the type
        // name otherwise; the type name is also shown in small grey text.
        const BlockDef* def = find_block(btype);
        const QString label = QString::fromStdString(def ? def->label : btype);
        auto* name = text_label(label, row, ui_font(kFont, 9));
        name->setContentsMargins(6, 3, 6, 3);
        row_layout->addWidget(name);
        auto* type = text_label(QString::fromStdString(btype), row, ui_font(kFont, 7), "#aaa");
        type->setContentsMargins(4, 0, 4, 0);
        row_layout->addWidget(type);
        row_layout->addStretch(1);

        // The slot below captures the type by value because the loop's binding refers into
        // app_.extensions, which the removal changes before the queued call runs.
        auto* remove = new QPushButton(QStringLiteral("✕"), row);
        remove->setFlat(true);
        remove->setFixedWidth(char_width(remove, 2) + 8);
        // A flat button paints no palette background; one small sheet does.
        remove->setStyleSheet(QStringLiteral("QPushButton { background: #eee; border: none; }"));
        // Queued: the row and this button are destroyed by the removal.
        connect(
            remove, &QPushButton::clicked, this,
            guarded([this, btype = btype](bool) { _uninstall_ext_by_type(btype); }), Qt::QueuedConnection);
        row_layout->addSpacing(4);
        row_layout->addWidget(remove);
        row_layout->addSpacing(4);

        add_spaced(layout, row, 0, 1, 0, 1, true);
    }
}

bool ExtensionPanel::_confirm_extension_safety(const QString& source) {
    const QString text = QStringLiteral(
                             "你即将加载一个扩展。\n"
                             "\n"
                             "来源：%1\n"
                             "\n"
                             "扩展会以完全权限执行代码，可能包含恶意操作，例如：\n"
                             "· 删除或修改你的文件\n"
                             "· 耗尽内存导致软件崩溃\n"
                             "· 窃取或上传你的数据\n"
                             "· 执行任意系统命令\n"
                             "\n"
                             "本软件不会扫描扩展内容，加载后造成的任何后果由你自行承担。\n"
                             "\n"
                             "确认你信任此来源并继续加载吗？")
                             .arg(source);
    // Returns the user's answer; false ends the import without loading anything.
    return app_.dialogs().question(app_.root, QStringLiteral("扩展安全确认"), text);
}

void ExtensionPanel::_import_ext_file() {
    const QString path = app_.dialogs().getOpenFileName(
        app_.root, {QStringLiteral("Python 扩展 (*.py)"), all_files_filter()});
    // A cancelled file dialog returns an empty path, which ends the import.
    if (path.isEmpty()) return;
    if (!_confirm_extension_safety(QStringLiteral("本地文件：") + path)) return;
    // A local file is read, not fetched; its path is both what is read and the source name.
    load_and_report(to_std(path), to_std(path), QStringLiteral("扩展加载出错："), false);
}

void ExtensionPanel::_import_ext_url() {
    // Surrounding blanks are trimmed; an empty entry asks nothing and loads nothing.
    const std::string address = unicode::trim(to_std(_ext_url->text()));
    if (address.empty()) return;
    if (!_confirm_extension_safety(QStringLiteral("线上网址：") + QString::fromStdString(address))) return;
    load_and_report(address, address, QStringLiteral("线上扩展加载出错："), true);
}

void ExtensionPanel::load_and_report(const std::string& where, const std::string& source, const QString& failure_head,
                                     bool fetch_first) {
    try {
        // Called before the busy window appears; any exception from it lands in the error dialog
        // below.
        python::ensure_started();
        python::ScriptOutcome outcome;
        {
            // The busy window lives only for this block, so it is gone before any dialog below is
            // shown.
            BusyScope busy(app_.root, fetch_first ? QStringLiteral("正在下载扩展…") : QStringLiteral("正在加载扩展…"));
            const std::string code = fetch_first ? fetch_extension_source(QString::fromStdString(where), fetch_timeout_ms_)
                                                  : read_extension_file(where);
            // After a download, the same window switches from the download text to the load text.
            busy.window()->set_text(QStringLiteral("正在加载扩展…"));
            // The script runs under the registry's load budget, which set_budgets can shorten.
            outcome = run_script_off_thread(code, source, registry_.budgets().load_seconds);
        }
        // Types registered before a failure stay registered, so the tab visibility is updated on
        // both paths before the error is passed on.
        try {
            registry_.register_outcome(outcome);
        } catch (...) {
            after_registration_change();
            throw;
        }
        after_registration_change();
        app_.dialogs().information(app_.root, QStringLiteral("扩展"), QStringLiteral("扩展加载成功！"));
        // The list is rebuilt here only while visible; otherwise the next showing rebuilds it.
        if (app_.ext_panel->isVisible()) _refresh_ext_panel();
        app_._render_palette();
        app_._refresh();
    } catch (const std::exception& e) {
        // Every failure, whether from reading, fetching, running or registering, ends here as one
        // dialog: failure_head, a line break, then the exception's text.
        app_.dialogs().error(app_.root, QStringLiteral("加载失败"), failure_head + "\n" + QString::fromStdString(e.what()));
    }
}

void ExtensionPanel::after_registration_change() {
    // Shown by the first registration, where the five tabs end; hidden with the last type.
    app_.cat_ext_btn->setVisible(!app_.extensions.empty());
}

void ExtensionPanel::_uninstall_ext_by_type(const std::string& btype) {
    // A type that is not a loaded extension leaves every view untouched.
    if (!registry_._uninstall_ext_by_type(btype)) return;
    _refresh_ext_panel();
    // The tab goes before the page is generated, which may fail on another type's hook.
    const bool last = app_.extensions.empty();
    if (last) app_.cat_ext_btn->hide();
    // When the last type is removed while its category is shown, the palette switches to the "结构"
    // category instead of rendering an empty one.
    if (last && app_.cat_var == QString::fromUtf8(EXTENSION_CAT))
        app_._choose_category(QStringLiteral("结构"));
    else
        app_._render_palette();
    app_._refresh();
}

}  // namespace tovani
