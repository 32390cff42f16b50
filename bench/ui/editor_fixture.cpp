/*
 * Keeps one offscreen editor window for every benchmark in the process. main builds and shows it,
 * stores it in a file-local pointer that editor, doc and pages read, then runs the registered
 * benchmarks. open_tree loads a generated page and waits until the worker, stage and code pane are
 * idle. timed_step times a step and the events it posts, then lets the page catch up untimed.
 * HoldProbe measures interface stalls and resident_kb measures memory.
 */
#include "bench/ui/editor_fixture.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include "bench/support/busy_core.h"
#include "editor/views/code_pane.h"
#include "editor/views/stage_view.h"
#include "editor/window/editor_main.h"
#include "tests/support/mixed_page.h"

namespace tovani::bench {

namespace {
// Null until main sets it. The accessors dereference it unchecked, so they only work while main's
// window exists.
MainWindow* window = nullptr;
}  // namespace

MainWindow& editor() { return *window; }
Document& doc() { return window->document(); }
PageBuilder& pages() { return window->pages(); }

void open_tree(int count) {
    doc().start_fresh();
    auto builder = doc().builder();
    const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(count));
    pages().open_tree(doc().detached(page), QStringLiteral("打开工程"));
    doc().undo_stack()->clear();
    // The code pane shows the page, and the stage has its measures, before
    // anything is timed.
    while (!pages().up_to_date() || editor().stage_view()->measuring() || editor().code_pane()->preparing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    settle();
}

void settle() {
    // Objects queued by deleteLater are sent explicitly, because processEvents alone leaves them
    // pending at this loop level.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

double timed_step(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    settle();
    // The clock is read before waiting, so the worker's catch-up stays out of the result.
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The page follows as in the window, on the worker, before the next step.
    while (!pages().up_to_date()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    return seconds;
}

HoldProbe::HoldProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Records the gap since the previous tick. A 1 ms timer that fires 40 ms late means the
        // event loop was held about 40 ms.
        longest_ms_ = std::max(longest_ms_, static_cast<double>(since_tick_.nsecsElapsed()) / 1e6);
        since_tick_.start();
    });
    timer_.start(1);
    since_tick_.start();
}

// Resets only the gap's start; longest_ms_ keeps its maximum.
void HoldProbe::restart() { since_tick_.start(); }

long resident_kb() {
    long size = 0, pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) pages = 0;
        std::fclose(f);
    }
    // The second statm field is resident pages, counted here as 4 KB each: 25000 pages give
    // 100000. If the file can't be opened or read, the result is 0.
    return pages * 4;
}

}  // namespace tovani::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tovani::prepare_interface();
    tovani::MainWindow main_window;
    tovani::bench::window = &main_window;
    main_window.resize(1200, 800);
    main_window.show();
    tovani::bench::settle();
    const tovani::bench::BusyCore busy;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    // _Exit skips destructors, so BusyCore's child ends through its parent-death signal. The
    // fflush above is needed because _Exit does not flush stdio.
    std::_Exit(0);  // the window's teardown is not what is measured
}
