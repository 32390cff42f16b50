// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/ui_bench
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include "editor/core/app.h"
#include "editor/core/fonts.h"

namespace {

tovani::App* editor = nullptr;

// About `count` bricks: boxes holding a heading with a style, a paragraph,
// and a button with a click action, as a beginner's page grows.
void build_tree(int count) {
    using tovani::Brick;
    editor->tree.clear_to_new_page();
    Brick& page = *editor->tree.root_brick();
    int made = 1;
    while (made < count) {
        auto box = Brick::create("div");
        auto heading = Brick::create("h2");
        heading->append_child("style", Brick::create("font-size"));
        box->append_child("body", heading);
        box->append_child("body", Brick::create("p"));
        auto button = Brick::create("button");
        button->append_child("onclick", Brick::create("alert"));
        box->append_child("body", button);
        page.append_child("body", box);
        made += 6;
    }
}

void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void BM_Refresh(benchmark::State& state) {
    build_tree(static_cast<int>(state.range(0)));
    editor->_refresh();
    settle();
    for (auto _ : state) {
        editor->_refresh();
        settle();  // the old drawing's deletion is part of the cost
    }
    state.counters["bricks"] = static_cast<double>(editor->tree.root_brick()->subtree_size());
}
BENCHMARK(BM_Refresh)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_KeyReleaseInEntry(benchmark::State& state) {
    build_tree(static_cast<int>(state.range(0)));
    editor->_refresh();
    settle();
    QLineEdit* entry = editor->stage->findChild<QLineEdit*>();
    for (auto _ : state) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(entry, &release);
    }
    state.counters["bricks"] = static_cast<double>(editor->tree.root_brick()->subtree_size());
    state.counters["page_bytes"] = static_cast<double>(editor->_current_html.size());
}
BENCHMARK(BM_KeyReleaseInEntry)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tovani::install_font_fallbacks();
    QMainWindow window;
    tovani::App app(&window);
    editor = &app;
    window.show();
    settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);  // the watchdog thread keeps reading the heartbeat
}
