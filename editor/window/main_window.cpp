#include "editor/window/main_window.h"

#include <chrono>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "editor/core/brick_moves.h"
#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/extensions/extensions.h"
#include "editor/page/page_builder.h"
#include "editor/ui/accessible_role.h"
#include "editor/ui/action_button.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/layouts.h"
#include "editor/ui/widget_style.h"
#include "editor/views/card_drag.h"
#include "editor/views/code_pane.h"
#include "editor/views/card_tools.h"
#include "editor/views/edit_actions.h"
#include "editor/views/find_bar.h"
#include "editor/views/palette_view.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/window/key_sheet.h"
#include "editor/window/left_pane.h"
#include "editor/window/pane_title.h"
#include "editor/window/region_cycle.h"
#include "editor/window/right_pane.h"
#include "editor/window/right_pane.h"

namespace tovani {

namespace {

const QString TITLE = QStringLiteral("Tovani — 积木搭网页");
const QString HINT = QStringLiteral("支持本地/线上扩展加载");
const QColor HINT_GREY(QStringLiteral("#888"));
const QColor FAILURE_RED(0xC0, 0x39, 0x2B);

struct ToolbarAction {
    const char* text;
    void (MainWindow::*command)();
    int gap_before;  // pixels between this button and the one before it
    QList<QKeySequence> keys;
    // What the keys do when it is not what a click does.
    void (MainWindow::*key_command)() = nullptr;
};

// Gaps are the sums of the buttons' own side margins (0 or 6 px).
const ToolbarAction TOOLBAR[] = {
    {"▶ 浏览器预览", &MainWindow::preview, 0, {QKeySequence(Qt::Key_F5)}},
    // The button always asks for a name; Ctrl+S writes to the project's file once it has one.
    {"💾 保存工程", &MainWindow::save_project, 6, {QKeySequence(Qt::CTRL | Qt::Key_S)}, &MainWindow::save},
    {"📂 打开工程", &MainWindow::open_project, 6, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
    {"📤 导出网页", &MainWindow::export_html, 6, {QKeySequence(Qt::CTRL | Qt::Key_E)}},
    {"✨ 示例", &MainWindow::load_demo, 6, {}},
    {"🗑 清空", &MainWindow::clear, 6, {}},
    {"↶ 撤销", &MainWindow::undo, 6, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
    {"↷ 重做", &MainWindow::redo, 6, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
    {"💥 测试崩溃", &MainWindow::test_crash, 12, {}},
    {"🧩 扩展", &MainWindow::show_ext_manager, 12, {}},
};

QString shortcut_text(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    show_title();
    resize(1280, 800);
    setMinimumSize(1000, 640);

    catalogue_ = new BlockCatalogue(this);
    extensions_ = new Extensions(*catalogue_, this);
    doc_ = new Document(catalogue_->catalogue(), this);
    pages_ = new PageBuilder(*doc_, this);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = column(central);
    outer->addWidget(build_toolbar(central));
    outer->addWidget(build_panes(central), 1);
    add_keyboard_commands();

    connect(doc_, &Document::modifiedChanged, this, &QWidget::setWindowModified);
    connect(doc_, &Document::fileNameChanged, this, &MainWindow::show_title);
    // A large save goes on behind the window: the hint tells how far it is.
    connect(doc_, &Document::saveProgress, this, [this](int percent) {
        show_note(QStringLiteral("正在保存工程… %1%").arg(percent));
    });
    connect(pages_, &PageBuilder::pageGenerated, this, [this] {
        right_->show_page(pages_->shared_page());
        clear_failure();
    });
    connect(pages_, &PageBuilder::generationFailed, this, &MainWindow::show_failure);
    connect(doc_, &Document::editFailed, this, &MainWindow::show_failure);
    connect(stage_, &StageView::noted, this, &MainWindow::show_note);
    // The keys follow a block placed with the pointer to its card, so Delete takes that card.
    connect(left_->palette_view(), &PaletteView::placedByPointer, this, [this] {
        stage_->canvas()->setFocus(Qt::OtherFocusReason);
    });
    connect(doc_, &Document::refused, this, guarded([this](const QString& title, const QString& text) {
                dialogs_->information(this, title, text);
            }));
    // A script that the restarted extension host could not load again is gone
    // from the panel and the palette; the box says which and why.
    connect(extensions_, &Extensions::reloadFailed, this, guarded([this](const QString& message) {
                dialogs_->error(this, QStringLiteral("加载失败"), message);
            }));
    // A block dragged from the palette lands on the stage as a card would.
    left_->palette_view()->set_stage_drop(stage_->card_drag());
    // A drop says no in the hint: the user's hand is still on the mouse.
    connect(stage_->card_drag(), &CardDrag::refused, this, guarded([this](const QString& why) {
                show_refusal(QString::fromUtf8(REFUSAL_TITLE), why);
            }));
    // Types came or went: the palette has followed already; the page and the
    // cards of such types are drawn again.
    connect(catalogue_, &BlockCatalogue::changed, this, guarded([this] {
                stage_->refresh();
                pages_->regenerate();
            }));
    pages_->page();
    right_->show_page(pages_->shared_page());
}

MainWindow::~MainWindow() = default;

CodePane* MainWindow::code_pane() const { return right_->code(); }

QWidget* MainWindow::build_toolbar(QWidget* central) {
    auto* toolbar = new QWidget(central);
    toolbar_ = toolbar;
    set_accessible_role(toolbar, QAccessible::ToolBar, QStringLiteral("工具栏"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(0);
    for (const auto& item : TOOLBAR) {
        if (item.gap_before) bar->addSpacing(item.gap_before);
        // The command is an action of the window (which brings its keys); the
        // button shows it.
        const QString text = QString::fromUtf8(item.text);
        QAction* action = add_command(text, item.key_command ? QList<QKeySequence>() : item.keys, item.command);
        if (!item.keys.isEmpty()) {
            action->setToolTip(text.mid(text.indexOf(QLatin1Char(' ')) + 1) + QStringLiteral("（") +
                               shortcut_text(item.keys.front()) + QStringLiteral("）"));
            if (item.key_command) add_command(text, item.keys, item.key_command);
        }
        if (item.command == &MainWindow::undo) undo_action_ = action;
        if (item.command == &MainWindow::redo) redo_action_ = action;
        bar->addWidget(new ActionButton(action, toolbar));
    }
    bar->addSpacing(6);  // the right margin of the last button
    bar->addStretch(1);
    warning_ = new QLabel(toolbar);
    warning_->hide();
    warning_->setContentsMargins(0, 0, 12, 0);
    set_foreground(warning_, FAILURE_RED);
    bar->addWidget(warning_);
    hint_ = new QLabel(toolbar);
    set_accessible_role(hint_, QAccessible::StatusBar);  // a screen reader reads what it says
    hint_->setText(HINT);
    set_foreground(hint_, HINT_GREY);
    bar->addWidget(hint_);
    return toolbar;
}

QWidget* MainWindow::build_panes(QWidget* central) {
    auto* split_holder = new QWidget(central);
    auto* split_layout = column(split_holder, 6, 0, 6, 6);
    auto* split = new QSplitter(Qt::Horizontal, split_holder);
    split->setChildrenCollapsible(false);
    split_layout->addWidget(split);

    left_ = new LeftPane(*doc_, *extensions_, *dialogs_, split);
    set_accessible_role(left_, QAccessible::Pane, QStringLiteral("积木区"));

    auto* middle = new QFrame(split);
    set_accessible_role(middle, QAccessible::Pane, QStringLiteral("拼接区"));
    auto* middle_layout = column(middle);
    middle_layout->addWidget(pane_title(QStringLiteral("拼接区（鼠标滚轮可上下滚动）"), middle));
    stage_ = new StageView(*doc_, *dialogs_, middle);
    find_bar_ = new FindBar(*doc_, *stage_, middle);
    middle_layout->addWidget(find_bar_);
    middle_layout->addWidget(stage_, 1);

    // Right: the generated code, and the page live in the tab beside it. The
    // code is editable, but nothing ever reads it back.
    auto* right = new QFrame(split);
    set_accessible_role(right, QAccessible::Pane, QStringLiteral("代码区"));
    auto* right_layout = column(right);
    right_layout->addWidget(pane_title(QStringLiteral("生成的代码（自动，不用管）"), right));
    right_ = new RightPane(*dialogs_, right);
    right_layout->addWidget(right_, 1);

    split->addWidget(left_);
    split->addWidget(middle);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);
    const int free_width = 1280 - 12 - 2 * split->handleWidth();
    split->setSizes({210, free_width - 210 - 380, 380});
    return split_holder;
}

// ---- keyboard ----

void MainWindow::add_keyboard_commands() {
    // The history's buttons are enabled while there is a step, and name it.
    QUndoStack* stack = doc_->undo_stack();
    const auto follow = [](QAction* action, bool enabled, const QString& word, const QString& step) {
        action->setEnabled(enabled);
        action->setToolTip(step.isEmpty() ? word : word + QStringLiteral("：") + step);
    };
    const auto follow_history = [this, stack, follow] {
        follow(undo_action_, stack->canUndo(), QStringLiteral("撤销"), stack->undoText());
        follow(redo_action_, stack->canRedo(), QStringLiteral("重做"), stack->redoText());
    };
    connect(stack, &QUndoStack::indexChanged, this, follow_history);
    connect(stack, &QUndoStack::cleanChanged, this, follow_history);
    follow_history();

    add_command(QStringLiteral("另存为"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &MainWindow::save_as);
    new RegionCycle(this, QList<QWidget*>{toolbar_, left_, stage_->canvas(), right_});
    add_command(QStringLiteral("键盘操作一览"), {QKeySequence(Qt::Key_F1)}, &MainWindow::show_key_sheet);

    // The commands on the selected card bring their own keys, and so does the find bar.
    addActions(stage_->edit_actions()->all());
    addActions(stage_->card_tools()->all());
    addActions(find_bar_->key_actions());
}

// ---- hint ----

void MainWindow::show_failure(const QString& message) {
    if (note_timer_) note_timer_->stop();
    hint_->setText(message);
    hint_->setToolTip(message);
    set_foreground(hint_, FAILURE_RED);
}

void MainWindow::clear_failure() {
    if (hint_->text() == HINT || (note_timer_ && note_timer_->isActive())) return;
    hint_->setText(HINT);
    hint_->setToolTip(QString());
    set_foreground(hint_, HINT_GREY);
}

// ---- commands ----

void MainWindow::clear() {
    if (!dialogs_->question(this, QStringLiteral("清空"), QStringLiteral("确定把页面清空吗？"))) return;
    Q_EMIT replacingWork();
    doc_->replace_root(doc_->detached(doc_->builder().create(doc_->catalogue(), "page")), QStringLiteral("清空"));
    // A new page is a new project: Ctrl+S asks for its name.
    doc_->set_file_name(QString());
}

void MainWindow::show_ext_manager() { left_->show_ext_manager(); }

const QString& MainWindow::current_file() const { return doc_->file_name(); }

void MainWindow::show_title() {
    // "[*]" shows Qt's marker for unsaved work; without a file the title is the plain name.
    const QString file = doc_ ? current_file() : QString();
    const QString name = file.isEmpty() ? QString() : QFileInfo(file).fileName() + QStringLiteral(" — ");
    setWindowTitle(name + TITLE + QStringLiteral("[*]"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    wait_for_save();
    QMainWindow::closeEvent(event);
}

QAction* MainWindow::add_command(const QString& text, const QList<QKeySequence>& keys, void (MainWindow::*command)()) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, guarded([this, command](bool) { (this->*command)(); }));
    addAction(action);
    return action;
}

void MainWindow::show_key_sheet() {
    const QList<QAction*> stage_keys = stage_->edit_actions()->all() + stage_->card_tools()->all();
    QList<QAction*> window_keys;
    for (QAction* action : actions())
        if (!stage_keys.contains(action)) window_keys << action;
    QList<KeyRow> window_rows = key_rows(window_keys);
    window_rows.append({QStringLiteral("Tab 或 Shift+Tab"), QStringLiteral("在一个区域里往后或往前走")});
    const QList<KeyGroup> groups = {
        {QStringLiteral("整个窗口"), window_rows},
        {QStringLiteral("舞台（对选中的积木）"), key_rows(stage_keys)},
        {QStringLiteral("输入框"),
         {{QStringLiteral("Esc"), QStringLiteral("回到舞台，按键又对选中的积木起作用")},
          {QStringLiteral("Ctrl+Z"), QStringLiteral("先撤销输入框里的打字，没有可撤销的再撤销上一步")}}},
    };
    auto* sheet = findChild<KeySheet*>();
    if (!sheet) sheet = new KeySheet(this, groups);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void MainWindow::undo() { doc_->undo_stack()->undo(); }

void MainWindow::redo() { doc_->undo_stack()->redo(); }

void MainWindow::test_crash() {
    dialogs_->information(this, QStringLiteral("测试崩溃"), QStringLiteral("接下来界面会卡住约 5 秒，然后弹出崩溃窗。"));
    // A real stall on the interface thread, for the watchdog to catch.
    std::this_thread::sleep_for(std::chrono::seconds(6));
}

}  // namespace tovani
