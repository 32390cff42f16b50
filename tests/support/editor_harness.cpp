#include "editor_harness.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/ui/callback_guard.h"
#include "editor/ui/fonts.h"
#include "editor/window/editor_main.h"

#include "editor/document/block_catalogue.h"
#include "editor/page/page_builder.h"

namespace tovani::testing {
namespace {
MainWindow* the_window = nullptr;
ScriptedDialogs* the_dialogs = nullptr;
const std::atomic<double>* the_heartbeat = nullptr;
QString the_memory_folder;

// A window with scripted dialogs, shown and settled, watched by the
// process's one watchdog.
void open_window() {
    auto scripted = std::make_unique<ScriptedDialogs>();
    the_dialogs = scripted.get();
    the_window = new MainWindow(std::move(scripted));
    the_window->extensions().memory().set_folder(the_memory_folder);
    if (the_heartbeat)
        the_window->pages().set_heartbeat(the_heartbeat);
    else
        // The real watchdog runs: a stall of more than five seconds ends this
        // program with status 1.
        the_heartbeat = &start_liveness(*the_window);
    the_window->show();
    settle();
}

void close_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != the_window && w->isVisible()) w->close();
    settle();
    delete the_window;
    the_window = nullptr;
    the_dialogs = nullptr;
    settle();
}

// Every test builds its own window and leaves nothing of it to the next.
class WindowPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { open_window(); }
    void OnTestEnd(const ::testing::TestInfo&) override { close_window(); }
};
}  // namespace

MainWindow& win() { return *the_window; }
Document& doc() { return the_window->document(); }

Catalogue& catalogue() { return win().catalogue().catalogue(); }

PageBuilder& pages() { return the_window->pages(); }
ScriptedDialogs& dialogs() { return *the_dialogs; }
PaletteView* palette_view() { return the_window->left_pane()->palette_view(); }

const Brick& doc_at(BrickId id) { return doc().bricks().at(id); }
const BrickIds& doc_slot(BrickId id, std::string_view slot) { return doc_at(id).slots.at(slot); }

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool wait_until(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

bool activate_window() {
    win().activateWindow();
    QApplication::setActiveWindow(&win());
    return QTest::qWaitForWindowActive(&win(), LONG_WAIT_MS);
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

    // Extensions loaded by tests are remembered here, not in the user's data folder.
    QTemporaryDir memory;
    the_memory_folder = memory.filePath(QStringLiteral("extensions"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowPerTest);
    const int status = RUN_ALL_TESTS();
    memory.remove();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani::testing
