// The stage at 2,000 and 100,000 bricks: a click that selects, the stage's
// part of adding, removing and moving, opening a project file, and memory.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/stage_bench
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include "bench/ui/editor_fixture.h"
#include "editor/projects/project_file.h"
#include "editor/views/brick_clipboard.h"
#include "editor/views/code_pane.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/window/main_window.h"
#include "tests/support/mixed_page.h"

namespace tovani::bench {
namespace {

// Two cards on screen, clicked in turn on their titles.
void BM_StageSelectionClick(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    StageView* stage = editor().stage_view();
    const BrickId pair[2] = {doc().root_id(), doc().root().slot("body")->front()};
    int i = 0;
    for (auto _ : state) {
        CardHead* head = stage->card_of(pair[++i % 2])->head();
        QTest::mouseClick(head, Qt::LeftButton, {}, head->title_rect().center());
        settle();
    }
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
}
BENCHMARK(BM_StageSelectionClick)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Adding a paragraph to the page's body and taking it out again (two
// steps). A small page's generation follows at once and is included; a
// large one's is gathered for later and is measured in ui_bench.
void BM_StageAddRemove(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    const BrickId root = doc().root_id();
    for (auto _ : state) {
        const double add = timed_step([&] { doc().add_to_slot(root, "body", "p"); });
        const double remove = timed_step([] { doc().remove(doc().selected_id()); });
        state.SetIterationTime(add + remove);
    }
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(root));
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_StageAddRemove)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Moving the first brick of the body down and up again.
void BM_StageMove(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    const BrickId first = doc().root().slot("body")->front();
    for (auto _ : state) {
        const double down = timed_step([&] { doc().move(first, 1); });
        const double up = timed_step([&] { doc().move(first, -1); });
        state.SetIterationTime(down + up);
    }
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_StageMove)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// What a screen reader adds to a stage step: with one attached (a handler
// that does what the bridge does with each event: asks for the interface and
// reads its name, role and state) and with none. Time per step of select,
// add, move and remove.
int events_heard = 0;
void like_a_bridge(QAccessibleEvent* event) {
    ++events_heard;
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        benchmark::DoNotOptimize(iface->text(QAccessible::Name));
        benchmark::DoNotOptimize(iface->role());
        benchmark::DoNotOptimize(iface->state());
    }
}

void BM_StageStepsWithScreenReader(benchmark::State& state) {
    const bool attached = state.range(1) != 0;
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QAccessible::UpdateHandler before = nullptr;
    if (attached) {
        before = QAccessible::installUpdateHandler(like_a_bridge);
        QAccessible::setActive(true);
    }
    events_heard = 0;
    const BrickId root = doc().root_id();
    const BrickId first = doc().root().slot("body")->front();
    constexpr int STEPS = 4;
    for (auto _ : state) {
        double seconds = timed_step([&] { doc().select(first); });
        seconds += timed_step([&] { doc().add_to_slot(root, "body", "p"); });
        seconds += timed_step([] { doc().move(doc().selected_id(), -1); });
        seconds += timed_step([] { doc().remove(doc().selected_id()); });
        state.SetIterationTime(seconds / STEPS);
    }
    if (attached) {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(before);
    }
    state.counters["events_per_step"] =
        static_cast<double>(events_heard) / static_cast<double>(state.iterations() * STEPS);
}
BENCHMARK(BM_StageStepsWithScreenReader)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"bricks", "screen_reader"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Folding the last card of the page's body with everything in it, and
// unfolding it again (two steps), until the stage is drawn; each step's
// time is a counter of its own.
void BM_StageFold(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    const BrickId card = doc().root().slot("body")->back();
    double fold_ms = 0, unfold_ms = 0;
    for (auto _ : state) {
        const double fold = timed_step([&] { doc().set_collapsed(card, true); });
        const double unfold = timed_step([&] { doc().set_collapsed(card, false); });
        fold_ms += fold * 1e3;
        unfold_ms += unfold * 1e3;
        state.SetIterationTime(fold + unfold);
    }
    state.counters["fold_ms"] = fold_ms / static_cast<double>(state.iterations());
    state.counters["unfold_ms"] = unfold_ms / static_cast<double>(state.iterations());
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_StageFold)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// "全部折叠" from the page's menu, until the stage shows the folded page;
// "全部展开" after it is a counter (the unfolded page is measured on a
// thread, its top at once).
void BM_StageFoldAll(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    double unfold_ms = 0;
    for (auto _ : state) {
        const double fold = timed_step([] { doc().collapse_all(); });
        unfold_ms += timed_step([] { doc().expand_all(); }) * 1e3;
        state.SetIterationTime(fold);
        while (editor().stage_view()->measuring()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        doc().undo_stack()->clear();
    }
    state.counters["unfold_all_ms"] = unfold_ms / static_cast<double>(state.iterations());
    state.counters["bricks"] = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
}
BENCHMARK(BM_StageFoldAll)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Scrolling a screenful at a time through the middle of the page.
void BM_StageScroll(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QScrollBar* bar = editor().stage_view()->canvas()->verticalScrollBar();
    const int step = editor().stage_view()->canvas()->viewport()->height();
    bar->setValue(bar->maximum() / 2);
    settle();
    for (auto _ : state) {
        bar->setValue(bar->value() + step);
        settle();
    }
}
BENCHMARK(BM_StageScroll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Pasting a copied paragraph next to the selected one, undoing the paste
// and doing it again (three steps), then undoing it untimed.
void BM_StagePasteUndoRedo(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    const BrickId section = doc().root().slot("body")->back();
    const BrickId paragraph = doc().bricks().at(section).slot("body")->back();
    copy_brick(doc().bricks(), doc().bricks().at(paragraph));
    for (auto _ : state) {
        doc().select(paragraph);
        settle();
        const double paste = timed_step([] { paste_brick(doc()); });
        const double undo = timed_step([] { doc().undo_stack()->undo(); });
        const double redo = timed_step([] { doc().undo_stack()->redo(); });
        state.SetIterationTime(paste + undo + redo);
        doc().undo_stack()->undo();
        settle();
    }
    state.counters["steps_per_iteration"] = 3;
}
BENCHMARK(BM_StagePasteUndoRedo)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// From the top of the page, Ctrl+End: the last card is selected and shown
// with its border; Ctrl+Home goes back (two steps).
void BM_StageSelectLast(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QWidget* canvas = editor().stage_view()->canvas();
    canvas->setFocus();
    for (auto _ : state) {
        const double end = timed_step([&] { QTest::keyClick(canvas, Qt::Key_End, Qt::ControlModifier); });
        if (!editor().stage_view()->card_of(doc().selected_id())) state.SkipWithError("the last card is not drawn");
        const double home = timed_step([&] { QTest::keyClick(canvas, Qt::Key_Home, Qt::ControlModifier); });
        state.SetIterationTime(end + home);
    }
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_StageSelectLast)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Opening a saved project, as the toolbar does, until the editor is
// interactive again (the page is made on the worker; when the code pane
// shows it is a counter); the longest the interface was held meanwhile
// (the watchdog's concern); the resident memory it adds per brick, which
// means something only in a process of its own:
//   stage_bench --benchmark_filter='OpenProject/100000/'
void BM_OpenProject(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.brick"));
    // A child process writes the file: the memory of the tree it builds
    // would otherwise be reused by the open and hide from the count.
    if (const pid_t writer = fork(); writer == 0) {
        BrickStore store;
        BrickBuilder builder(store);
        const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
        write_project_file(path.toStdString(), store, store.at(page));
        std::_Exit(0);
    } else {
        int status = 0;
        waitpid(writer, &status, 0);
    }
    doc().start_fresh();
    settle();
    const long before = resident_kb();
    long after = 0;
    double bricks = 0, complete_ms = 0, held_ms = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        HoldProbe probe;
        clock.start();
        editor().open_path(path);
        settle();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        // Complete: the page is made and the code pane holds it.
        while (!pages().up_to_date() || editor().code_pane()->preparing() ||
               editor().code_pane()->text().size() != pages().last_page().size())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        complete_ms += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        held_ms = std::max(held_ms, probe.longest_ms());
        if (!after) {
            after = resident_kb();
            bricks = static_cast<double>(doc().bricks().subtree_size(doc().root_id()));
        }
        doc().start_fresh();
        settle();
    }
    state.counters["bricks"] = bricks;
    state.counters["code_pane_complete_ms"] = complete_ms / static_cast<double>(state.iterations());
    state.counters["resident_bytes_per_brick"] = static_cast<double>(after - before) * 1024.0 / bricks;
    state.counters["longest_hold_ms"] = held_ms;
}
BENCHMARK(BM_OpenProject)->Arg(2000)->Arg(100000)->Arg(1000000)->Arg(2000000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// Ctrl+S over an opened project: how long until the save is done, and the
// longest the interface was held meanwhile (the file is written from a
// frozen copy on a worker while the window goes on).
void BM_SaveProject(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.brick"));
    {
        auto builder = doc().builder();
        const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
        doc().replace_root(doc().detached(page), QStringLiteral("打开工程"));
    }
    settle();
    write_project_file(path.toStdString(), doc().bricks(), doc().root());
    editor().resume_file(path);  // Ctrl+S writes this file
    for (auto _ : state) {
        doc().add_to_selected("p");  // something to save
        settle();
        HoldProbe probe;
        QElapsedTimer clock;
        clock.start();
        editor().save();
        doc().finish_saving();  // a large page is written while the window goes on
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_hold_ms"] = std::max<double>(state.counters["longest_hold_ms"], probe.longest_ms());
        if (doc().is_modified()) state.SkipWithError("not saved");
    }
    doc().start_fresh();
    settle();
}
BENCHMARK(BM_SaveProject)->Arg(100000)->Arg(1000000)->Arg(2000000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace tovani::bench
