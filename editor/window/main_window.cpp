#include "editor/window/main_window.h"

#include <chrono>
#include <thread>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editor/core/catalogue.h"
#include "editor/core/stage_order.h"
#include "editor/document/document.h"
#include "editor/extensions/extensions.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/layouts.h"
#include "editor/ui/widget_style.h"
#include "editor/views/brick_clipboard.h"
#include "editor/preview/right_pane.h"
#include "editor/views/code_pane.h"
#include "editor/views/palette_view.h"
#include "editor/views/stage_view.h"
#include "editor/window/left_pane.h"
#include "editor/window/pane_title.h"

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
    QKeySequence shortcut;
};

// Gaps are the sums of the buttons' own side margins (0 or 6 px).
const ToolbarAction TOOLBAR[] = {
    {"▶ 浏览器预览", &MainWindow::preview, 0, QKeySequence(Qt::Key_F5)},
    {"💾 保存工程", &MainWindow::save_project, 6, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {"📂 打开工程", &MainWindow::open_project, 6, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {"📤 导出网页", &MainWindow::export_html, 6, QKeySequence(Qt::CTRL | Qt::Key_E)},
    {"✨ 示例", &MainWindow::load_demo, 6, {}},
    {"🗑 清空", &MainWindow::clear, 6, {}},
    {"💥 测试崩溃", &MainWindow::test_crash, 12, {}},
    {"🧩 扩展", &MainWindow::show_ext_manager, 12, {}},
};

QString shortcut_text(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    // "[*]" shows Qt's marker for unsaved work; without it the title is the plain name.
    setWindowTitle(TITLE + QStringLiteral("[*]"));
    resize(1280, 800);
    setMinimumSize(1000, 640);

    extensions_ = new Extensions(this);
    doc_ = new Document(extensions_->records(), this);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = column(central);
    outer->addWidget(build_toolbar(central));
    outer->addWidget(build_panes(central), 1);
    add_keyboard_commands();

    connect(doc_, &Document::modifiedChanged, this, &QWidget::setWindowModified);
    connect(doc_, &Document::pageGenerated, this, [this] {
        right_->show_page(doc_->page());
        clear_failure();
    });
    connect(doc_, &Document::generationFailed, this, &MainWindow::show_failure);
    connect(doc_, &Document::editFailed, this, &MainWindow::show_failure);
    connect(doc_, &Document::refused, this, guarded([this](const QString& title, const QString& text) {
                dialogs_->information(this, title, text);
            }));
    // Types came or went: the palette has followed already; the page and the
    // cards of such types are drawn again.
    connect(extensions_, &Extensions::changed, this, guarded([this] {
                stage_->refresh();
                doc_->regenerate();
            }));
    right_->show_page(doc_->page());
}

MainWindow::~MainWindow() = default;

CodePane* MainWindow::code_pane() const { return right_->code(); }

QWidget* MainWindow::build_toolbar(QWidget* central) {
    auto* toolbar = new QWidget(central);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(0);
    for (const auto& item : TOOLBAR) {
        if (item.gap_before) bar->addSpacing(item.gap_before);
        const QString text = QString::fromUtf8(item.text);
        auto* button = new QPushButton(text, toolbar);
        const auto command = item.command;
        auto run = guarded([this, command] { (this->*command)(); });
        connect(button, &QPushButton::clicked, this, [run](bool) { run(); });
        if (!item.shortcut.isEmpty()) {
            auto* action = new QAction(text, this);
            action->setShortcut(item.shortcut);
            connect(action, &QAction::triggered, this, [run](bool) { run(); });
            addAction(action);
            button->setToolTip(text.mid(text.indexOf(QLatin1Char(' ')) + 1) + QStringLiteral("（") +
                               shortcut_text(item.shortcut) + QStringLiteral("）"));
        }
        bar->addWidget(button);
    }
    bar->addSpacing(6);  // the right margin of the last button
    bar->addStretch(1);
    warning_ = new QLabel(toolbar);
    warning_->hide();
    warning_->setContentsMargins(0, 0, 12, 0);
    set_foreground(warning_, FAILURE_RED);
    bar->addWidget(warning_);
    hint_ = new QLabel(HINT, toolbar);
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

    auto* middle = new QFrame(split);
    auto* middle_layout = column(middle);
    middle_layout->addWidget(pane_title(QStringLiteral("拼接区（鼠标滚轮可上下滚动）"), middle));
    stage_ = new StageView(*doc_, middle);
    middle_layout->addWidget(stage_, 1);

    // Right: the generated code, and the page live in the tab beside it. The
    // code is editable, but nothing ever reads it back.
    auto* right = new QFrame(split);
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

bool MainWindow::focus_in_entry() const {
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QComboBox*>(focus);
}

void MainWindow::add_keyboard_commands() {
    QUndoStack* stack = doc_->undo_stack();
    QAction* undo = stack->createUndoAction(this, QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = stack->createRedoAction(this, QStringLiteral("重做"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    addActions({undo, redo});

    // Keys of the stage: they act only when the focus is not in an entry,
    // where the same keys edit text.
    struct StageKey {
        QKeySequence keys;
        void (*run)(MainWindow&);
    };
    static const StageKey STAGE_KEYS[] = {
        {QKeySequence(Qt::Key_Delete), [](MainWindow& w) { w.doc_->remove(w.doc_->selected()); }},
        {QKeySequence(Qt::ALT | Qt::Key_Up), [](MainWindow& w) { w.doc_->move(w.doc_->selected(), -1); }},
        {QKeySequence(Qt::ALT | Qt::Key_Down), [](MainWindow& w) { w.doc_->move(w.doc_->selected(), 1); }},
        {QKeySequence(Qt::Key_Up), [](MainWindow& w) { w.select_neighbour(-1); }},
        {QKeySequence(Qt::Key_Down), [](MainWindow& w) { w.select_neighbour(1); }},
        {QKeySequence(Qt::Key_Left), [](MainWindow& w) { w.select_parent(); }},
        {QKeySequence(Qt::Key_Right), [](MainWindow& w) { w.select_first_child(); }},
        // The page itself is never copied, cut or duplicated; pasting next to it is fine.
        {QKeySequence(Qt::CTRL | Qt::Key_C), [](MainWindow& w) { if (w.doc_->selected().parent) copy_brick(w.doc_->selected()); }},
        {QKeySequence(Qt::CTRL | Qt::Key_X), [](MainWindow& w) { cut_brick(*w.doc_, w.doc_->selected()); }},
        {QKeySequence(Qt::CTRL | Qt::Key_V), [](MainWindow& w) { paste_brick(*w.doc_); }},
        {QKeySequence(Qt::CTRL | Qt::Key_D), [](MainWindow& w) { w.doc_->duplicate(w.doc_->selected()); }},
    };
    for (const StageKey& key : STAGE_KEYS) {
        auto* shortcut = new QShortcut(key.keys, this);
        const auto run = key.run;
        connect(shortcut, &QShortcut::activated, this, guarded([this, run] {
                    if (!focus_in_entry()) run(*this);
                }));
    }
}

void MainWindow::select_neighbour(int step) {
    Brick& selected = doc_->selected();
    if (Brick* next = step > 0 ? next_drawn(selected) : previous_drawn(selected)) doc_->select(*next);
}

void MainWindow::select_parent() {
    if (Brick* parent = doc_->selected().parent) doc_->select(*parent);
}

void MainWindow::select_first_child() {
    // The card drawn next is the first child when it lies inside this brick.
    Brick& selected = doc_->selected();
    if (Brick* next = next_drawn(selected); next && next->parent == &selected) doc_->select(*next);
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
    doc_->replace_root(Brick::create("page"), QStringLiteral("清空"));
}

void MainWindow::show_ext_manager() { left_->show_ext_manager(); }

void MainWindow::test_crash() {
    dialogs_->information(this, QStringLiteral("测试崩溃"), QStringLiteral("接下来界面会卡住约 5 秒，然后弹出崩溃窗。"));
    // A real stall on the interface thread, for the watchdog to catch.
    std::this_thread::sleep_for(std::chrono::seconds(6));
}

}  // namespace tovani
