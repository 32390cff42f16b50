#include "editor/core/app.h"

#include <chrono>
#include <thread>

#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "editor/core/wheel_redirect.h"
#include "editor/extensions/run_budget.h"
#include "editor/generator/page_generator.h"
#include "editor/preview/right_pane.h"
#include "editor/watchdog/watchdog.h"

namespace tovani {

App::App(QMainWindow* root_window, std::unique_ptr<Dialogs> dialogs)
    : QObject(root_window), root(root_window), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    root->setWindowTitle(QStringLiteral("Tovani — 积木搭网页"));
    root->resize(1280, 800);
    root->setMinimumSize(1000, 640);
    // The tree starts as a lone selected page, the drag state idle, the page
    // text and the extension registry empty (member initialisers).
    stage_wheel_ = new WheelRedirect([this](int delta) { _on_wheel(delta); }, this);
    palette_wheel_ = new WheelRedirect([this](int delta) { _on_palette_wheel(delta); }, this);
    _build_ui();
    _render_palette();
    _refresh();
    // Liveness: stamp, start the chain of ticks, and only then the watchdog,
    // so building the window is never watched.
    _heartbeat.store(wall_clock_seconds(), std::memory_order_relaxed);
    _heartbeat_tick();
    start_watchdog(_heartbeat);
}

App::~App() = default;

void App::set_dialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

void App::apply(const EditOutcome& outcome) {
    if (outcome.notice)
        dialogs_->information(root, QString::fromStdString(outcome.notice->title),
                              QString::fromStdString(outcome.notice->text));
    if (outcome.rebuild) _refresh();
}

void App::_add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype) {
    apply(tree._add_to_slot(brick, slot_name, btype));
}
void App::_select(Brick& brick) { apply(tree._select(brick)); }
void App::_remove(Brick& brick) { apply(tree._remove(brick)); }
void App::_move(Brick& brick, int delta) { apply(tree._move(brick, delta)); }
void App::_add_to_selected(const std::string& btype) { apply(tree._add_to_selected(btype)); }

void App::clear() {
    if (!dialogs_->question(root, QStringLiteral("清空"), QStringLiteral("确定把页面清空吗？"))) return;
    apply(tree.clear_to_new_page());
}

void App::_update_code() {
    // A failed run throws before anything is stored: the last good page stays.
    // The extension hooks of the run share one time budget, and stop a second
    // before the watchdog would take the interface for stalled.
    const double stamp = _heartbeat.load(std::memory_order_relaxed);
    const python::HookRunScope hooks(stamp > 0 ? std::optional(STALL_LIMIT_SECONDS - 1.0 - (wall_clock_seconds() - stamp))
                                               : std::nullopt);
    std::string page = generate_page(*tree.root_brick(), extensions);
    _current_html = std::move(page);
    right_pane->show_page(_current_html);
}

namespace {

// Scrolls by whole line steps: one notch (120) is one step.
void scroll_by_wheel(QScrollArea* area, int delta) {
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + WheelRedirect::steps_for_delta(delta) * bar->singleStep());
}

}  // namespace

void App::_on_wheel(int delta) { scroll_by_wheel(canvas, delta); }

void App::_on_palette_wheel(int delta) { scroll_by_wheel(pal_canvas, delta); }

void App::_bind_wheel(QWidget* widget) {
    // Installing twice would call the handler twice; remove first so a rebind replaces.
    widget->removeEventFilter(stage_wheel_);
    widget->installEventFilter(stage_wheel_);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) _bind_wheel(static_cast<QWidget*>(child));
}

void App::_heartbeat_tick() {
    _heartbeat.store(wall_clock_seconds(), std::memory_order_relaxed);
    // One tick arms exactly one next tick.
    QTimer::singleShot(500, this, [this] { _heartbeat_tick(); });
}

void App::_test_crash() {
    dialogs_->information(root, QStringLiteral("测试崩溃"), QStringLiteral("接下来界面会卡住约 5 秒，然后弹出崩溃窗。"));
    // A real stall on the interface thread, for the watchdog to catch.
    std::this_thread::sleep_for(std::chrono::seconds(6));
}

}  // namespace tovani
