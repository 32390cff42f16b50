// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/ui_bench
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include "tests/support/mixed_page.h"
#include "editor/document/document.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/window/editor_main.h"
#include "editor/views/stage_view.h"
#include "editor/window/main_window.h"

namespace {

tovani::MainWindow* editor = nullptr;

tovani::Document& doc() { return editor->document(); }

// About `count` bricks of a beginner's page, opened as a fresh tree.
void open_tree(int count) {
    doc().start_fresh();
    doc().replace_root(tovani::trees::mixed_page(static_cast<std::size_t>(count)), QStringLiteral("打开工程"));
    doc().undo_stack()->clear();
}

void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void BM_Refresh(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    for (auto _ : state) {
        editor->stage_view()->refresh();
        settle();  // the old drawing's deletion is part of the cost
    }
    state.counters["bricks"] = static_cast<double>(doc().root_brick()->subtree_size());
}
BENCHMARK(BM_Refresh)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_KeyReleaseInEntry(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    QLineEdit* entry = editor->stage_view()->stage()->findChild<QLineEdit*>();
    int i = 0;
    for (auto _ : state) {
        // A new character each time, so every release stores and generates.
        entry->setText(QStringLiteral("x%1").arg(++i));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(entry, &release);
    }
    state.counters["bricks"] = static_cast<double>(doc().root_brick()->subtree_size());
    state.counters["page_bytes"] = static_cast<double>(doc().page().size());
}
BENCHMARK(BM_KeyReleaseInEntry)->Arg(2000)->Unit(benchmark::kMillisecond);

// Undo and redo of removing a brick near the end of the page: the tree, the
// stage and the page follow each step.
void BM_UndoRedoRemove(benchmark::State& state) {
    open_tree(static_cast<int>(state.range(0)));
    settle();
    tovani::Brick& victim = *doc().root_brick()->slot("body")->back();
    doc().remove(victim);
    settle();
    for (auto _ : state) {
        doc().undo_stack()->undo();
        settle();
        doc().undo_stack()->redo();
        settle();
    }
    state.counters["bricks"] = static_cast<double>(doc().root_brick()->subtree_size());
    state.counters["steps_per_iteration"] = 2;
}
BENCHMARK(BM_UndoRedoRemove)->Arg(2000)->Unit(benchmark::kMillisecond);

// Memory a history of 500 property edits adds at 2,000 bricks: the steps
// hold the values and the brick, never a copy of the tree.
std::size_t resident_bytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) pages = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(pages) * 4096;
}

void BM_HistoryMemory(benchmark::State& state) {
    open_tree(2000);
    settle();
    // Every brick that has a property, in the order the stage draws them.
    std::vector<tovani::Brick*> editable;
    for (tovani::Brick* brick : editor->stage_view()->stage_order())
        if (!brick->props.empty()) editable.push_back(brick);
    for (auto _ : state) {
        doc().undo_stack()->clear();
        const std::size_t before = resident_bytes();
        for (int step = 0; step < 500; ++step) {
            tovani::Brick& brick = *editable[static_cast<std::size_t>(step) % editable.size()];
            doc().set_prop(brick, brick.props.begin()->first, "第" + std::to_string(step) + "步",
                           tovani::Document::PropEdit::Choice);
        }
        const std::size_t after = resident_bytes();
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
    tovani::ExtensionRecords none;
    tovani::Document document(none);
    document.replace_root(tovani::trees::mixed_page(static_cast<std::size_t>(state.range(0))), QStringLiteral("打开工程"));
    QTemporaryDir folder;
    tovani::RecoveryJournal journal(document, folder.path());
    tovani::Brick& brick = *document.root_brick()->slot("body")->back()->slot("body")->front();
    double snapshot_ms = 0, complete_ms = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QEventLoop loop;
        QObject::connect(&journal, &tovani::RecoveryJournal::written, &loop, &QEventLoop::quit);
        document.set_prop(brick, "text", "第" + std::to_string(++i) + "次", tovani::Document::PropEdit::Choice);
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        loop.exec();  // the write starts half a second after the change
        snapshot_ms += journal.last_snapshot_ms();
        complete_ms += static_cast<double>(clock.elapsed()) - 500.0;
    }
    state.counters["bricks"] = static_cast<double>(document.root_brick()->subtree_size());
    state.counters["interface_ms"] = snapshot_ms / static_cast<double>(state.iterations());
    state.counters["complete_after_ms"] = complete_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JournalWrite)->Arg(2000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tovani::prepare_interface();
    tovani::MainWindow window;
    editor = &window;
    window.show();
    settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
