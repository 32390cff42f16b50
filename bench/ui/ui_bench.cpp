// Typing and the page at 2,000 and 100,000 bricks: a key released in an
// entry until the interface is free, until the code pane shows the new
// page, undo and redo, and what the history and the recovery journal cost.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/ui_bench
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include "bench/ui/editor_fixture.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/views/code_pane.h"
#include "editor/views/stage_view.h"
#include "tests/support/mixed_page.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani::bench {
namespace {

// Types one more character into the first entry on the stage, as a key release does.
void type_into(QLineEdit* entry, int i) {
    entry->setText(QStringLiteral("x%1").arg(i));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(entry, &release);
}

void BM_Refresh(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    for (auto _ : state) {
        editor().stage_view()->refresh();
        settle();  // the old drawing's deletion is part of the cost
    }
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
}
BENCHMARK(BM_Refresh)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// The key's release, and what is due at once after it, until the interface
// is free again. A large page's run is gathered for later (below).
void BM_KeyReleaseInEntry(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QLineEdit* entry = editor().stage_view()->stage()->findChild<QLineEdit*>();
    int i = 0;
    for (auto _ : state) state.SetIterationTime(timed_step([&] { type_into(entry, ++i); }));
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
    state.counters["page_bytes"] = static_cast<double>(pages().page().size());
}
BENCHMARK(BM_KeyReleaseInEntry)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
// A million bricks: each step's page follows untimed for a third of a second.
BENCHMARK(BM_KeyReleaseInEntry)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

// From the key's release until the code pane holds the new page, the wait
// that gathers a burst of keys included; and the longest the interface was
// held meanwhile (the page is made on a worker thread; showing it in the
// pane is the interface's share).
void BM_CodePaneCatchesUp(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QLineEdit* entry = editor().stage_view()->stage()->findChild<QLineEdit*>();
    bool shown = false;
    // Connected after the window's own handler, so the pane has the page when this runs.
    const auto connection = QObject::connect(&pages(), &PageBuilder::pageGenerated, [&shown] { shown = true; });
    HoldProbe probe;
    QElapsedTimer clock;
    int i = 0;
    for (auto _ : state) {
        shown = false;
        clock.start();
        type_into(entry, ++i);
        probe.restart();
        while (!shown) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    QObject::disconnect(connection);
    if (editor().code_pane()->text() != pages().page()) state.SkipWithError("the pane is behind");
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
    state.counters["held_ms"] = probe.longest_ms();
}
BENCHMARK(BM_CodePaneCatchesUp)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Undo and redo of removing a brick near the end of the page: the tree and
// the stage follow each step, and a small page's generation; a large page's
// run is gathered for later (above) and follows untimed.
void BM_UndoRedoRemove(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    doc().remove(doc().root().slot("body")->back());
    settle();
    for (auto _ : state) {
        const double undo = timed_step([] { doc().undo_stack()->undo(); });
        const double redo = timed_step([] { doc().undo_stack()->redo(); });
        state.SetIterationTime(undo + redo);
    }
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_UndoRedoRemove)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_UndoRedoRemove)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

// Memory a history of 500 property edits adds at 2,000 bricks: the steps
// hold the values and the brick, never a copy of the tree.
void BM_HistoryMemory(benchmark::State& state) {
    open_tree(2000);
    settle();
    // Every brick that has a property, in the order the stage draws them.
    std::vector<BrickId> editable;
    for (BrickId brick : editor().stage_view()->stage_order())
        if (!doc().bricks().at(brick).props.empty()) editable.push_back(brick);
    for (auto _ : state) {
        doc().undo_stack()->clear();
        const std::size_t before = static_cast<std::size_t>(resident_kb()) * 1024;
        for (int step = 0; step < 500; ++step) {
            const BrickId brick = editable[static_cast<std::size_t>(step) % editable.size()];
            const std::string key = doc().bricks().at(brick).props.begin()->first;
            doc().set_prop(brick, key, "第" + std::to_string(step) + "步", Document::PropEdit::Choice);
        }
        const std::size_t after = static_cast<std::size_t>(resident_kb()) * 1024;
        state.counters["steps"] = doc().undo_stack()->count();
        state.counters["bytes_per_step"] =
            static_cast<double>(after > before ? after - before : 0) / std::max(1, doc().undo_stack()->count());
    }
}
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The recovery journal at 2,000 and 100,000 bricks: the time the interface
// thread spends on a write (the fork of the writer), and how long after the
// write starts the file is complete. A document without views, so the large
// tree needs no cards.
void BM_JournalWrite(benchmark::State& state) {
    const Catalogue catalogue;
    Document document(catalogue);
    {
        auto builder = document.builder();
        const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
        document.replace_root(document.detached(page), QStringLiteral("打开工程"));
    }
    QTemporaryDir folder;
    RecoveryJournal journal(document, folder.path());
    const BrickId section = document.root().slot("body")->back();
    const BrickId brick = document.bricks().at(section).slot("body")->front();
    double snapshot_ms = 0, complete_ms = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QEventLoop loop;
        QObject::connect(&journal, &RecoveryJournal::written, &loop, &QEventLoop::quit);
        document.set_prop(brick, "text", "第" + std::to_string(++i) + "次", Document::PropEdit::Choice);
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        loop.exec();  // the write starts half a second after the change
        snapshot_ms += journal.last_snapshot_ms();
        complete_ms += static_cast<double>(clock.elapsed()) - 500.0;
    }
    state.counters["bricks"] = static_cast<double>(document.bricks().subtree_size(document.root_id()));
    state.counters["interface_ms"] = snapshot_ms / static_cast<double>(state.iterations());
    state.counters["complete_after_ms"] = complete_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JournalWrite)->Arg(2000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovani::bench
