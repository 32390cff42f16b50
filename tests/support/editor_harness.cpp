#include "editor_harness.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <gtest/gtest.h>

#include "editor/core/callback_guard.h"
#include "editor/core/editor_main.h"

namespace tovani::testing {
namespace {
App* the_app = nullptr;
ScriptedDialogs* the_dialogs = nullptr;
}  // namespace

App& app() { return *the_app; }
ScriptedDialogs& dialogs() { return *the_dialogs; }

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

    QMainWindow window;
    auto scripted = std::make_unique<ScriptedDialogs>();
    the_dialogs = scripted.get();
    // The real App starts the real watchdog: a stall of more than five
    // seconds ends this program with status 1.
    App editor(&window, std::move(scripted));
    the_app = &editor;
    window.show();
    settle();
    const int status = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani::testing
