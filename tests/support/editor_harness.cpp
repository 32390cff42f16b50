#include "editor_harness.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/ui/callback_guard.h"
#include "editor/ui/fonts.h"
#include "editor/window/editor_main.h"

namespace tovani::testing {
namespace {
MainWindow* the_window = nullptr;
ScriptedDialogs* the_dialogs = nullptr;
}  // namespace

MainWindow& win() { return *the_window; }
Document& doc() { return the_window->document(); }
ScriptedDialogs& dialogs() { return *the_dialogs; }
PaletteView* palette_view() { return the_window->left_pane()->palette_view(); }

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void breathe(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void run_editor_tests(int argc, char** argv) {
    // Also when CTest lists the tests, which runs without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TovaniApplication application(argc, argv);
    prepare_interface();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) std::_Exit(RUN_ALL_TESTS());

    auto scripted = std::make_unique<ScriptedDialogs>();
    the_dialogs = scripted.get();
    auto* window = new MainWindow(std::move(scripted));
    the_window = window;
    // Extensions loaded by tests are remembered here, not in the user's data folder.
    QTemporaryDir memory;
    window->extensions().memory().set_folder(memory.filePath(QStringLiteral("extensions")));
    // The real watchdog runs: a stall of more than five seconds ends this
    // program with status 1.
    start_liveness(*window);
    window->show();
    settle();
    const int status = RUN_ALL_TESTS();
    memory.remove();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani::testing
