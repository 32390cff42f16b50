// Finding a word on pages of 100,000 and 1,000,000 bricks: the scan of a
// frozen copy alone, the first match through the find bar (typing to the
// match selected and shown), and the next match (F3).
// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/find_bench
// (TOVANI_BENCH_BUSY=1 keeps one core busy).
#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include "bench/ui/editor_fixture.h"
#include "editor/core/page_find.h"
#include "editor/views/find_bar.h"
#include "editor/window/main_window.h"

namespace tovani::bench {
namespace {

// Pinyin is the costly path: every Chinese text is read by its readings.
const QString QUERY = QStringLiteral("anniu");

void BM_FindScan(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    const FrozenPtr tree = doc().tree().freeze();
    const FindQuery query(QUERY.toStdString());
    std::size_t found = 0;
    for (auto _ : state) found = find_bricks(doc().catalogue(), *tree, tree->root(), query, tree->root_id())->bricks.size();
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindScan)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Waits for the bar's scan, its match selected and shown.
void wait_for_scan(FindBar* bar) {
    while (bar->scanning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    settle();
}

// Typing the query until its first match is selected and shown; the
// count, which waits for the whole scan, as `count_ms`.
void BM_FindFirst(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    FindBar* bar = editor().find_bar();
    bar->open();
    double count_ms = 0;
    for (auto _ : state) {
        bar->entry()->clear();
        doc().select(doc().root_id());
        settle();
        QElapsedTimer clock;
        clock.start();
        bar->entry()->setText(QUERY);
        while (doc().selected_id() == doc().root_id() && bar->scanning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        settle();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        wait_for_scan(bar);
        count_ms = std::max(count_ms, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (bar->current() < 0) state.SkipWithError("nothing found");
    }
    state.counters["matches"] = static_cast<double>(bar->matches().size());
    state.counters["count_ms"] = count_ms;
    bar->close_bar();
}
BENCHMARK(BM_FindFirst)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

// One step of F3, or of Shift+F3 from the first match around the end to the
// last, far down the page (`far`).
void find_step(benchmark::State& state, bool far) {
    open_tree(static_cast<int>(state.range(0)));
    FindBar* bar = editor().find_bar();
    bar->open();
    bar->entry()->clear();
    bar->entry()->setText(QUERY);
    wait_for_scan(bar);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        far ? bar->previous() : bar->next();
        settle();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (bar->current() < 0) state.SkipWithError("no match shown");
        if (far) {
            state.PauseTiming();
            bar->next();
            settle();
            state.ResumeTiming();
        }
    }
    bar->close_bar();
}
void BM_FindNext(benchmark::State& state) { find_step(state, false); }
void BM_FindAroundTheEnd(benchmark::State& state) { find_step(state, true); }
BENCHMARK(BM_FindNext)->Arg(100000)->Arg(1000000)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FindAroundTheEnd)->Arg(100000)->Arg(1000000)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace tovani::bench
