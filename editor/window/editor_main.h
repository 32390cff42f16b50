#pragma once
// The editor program's start-up and end, in one place: the real `main` and
// test programs that must start exactly like it share this.

#include <atomic>
#include <functional>
#include <memory>

#include <QStringList>

#include "editor/ui/dialogs.h"

namespace tovani {

class MainWindow;
class RecoveryJournal;

// What the hint says when an open, the sample page or a clear kept unsaved work aside.
inline constexpr const char* KEPT_WORK_NOTE = "之前没保存的作品已留着，按 Ctrl+Z 可以找回";

// Ties the journal to the window: work that an open, the sample page or a
// clear replaces is kept (with a note in the hint), the journal remembers
// the project's file, and a journal that cannot be written shows a lasting
// warning.
void connect_journal(MainWindow& window, RecoveryJournal& journal);

// At start: offers the work earlier editors left unsaved (recovery_offer.h),
// loading remembered extensions its blocks need; restored work goes on with
// its project file. Returns whether work was restored.
bool offer_left_work(MainWindow& window, RecoveryJournal& journal);

// Readies the toolkit for the editor's widgets: the Chinese texts of its own
// boxes and choosers and the fonts of the interface. Call once, right after
// the application object exists and before any widget does; the editor and
// the widget test programs share it, so tests see what users see.
void prepare_interface();

// Stamps the heartbeat, starts its ticks and then the watchdog, and gives
// the page builder the heartbeat for the time budget of extension hooks.
// The watchdog reads the heartbeat until the process ends, so the heartbeat
// belongs to the application object, which is never torn down. Returns the
// heartbeat's stamp, for windows built later.
const std::atomic<double>& start_liveness(MainWindow& window);

// Starts the toolkit, builds the main window, starts liveness, lets
// `before_loop` act on the window, runs the event loop and ends the process
// with the loop's status. The end is immediate: the watchdog thread still
// reads the heartbeat, so nothing may be torn down under it.
// The first argument that is not an option (`tovani FILE.brick`) is opened
// once the window stands, unless `open_argument` is false (test programs
// whose arguments mean something else).
[[noreturn]] void run_editor(int argc, char** argv, const std::function<void(MainWindow&)>& before_loop = {},
                             std::unique_ptr<Dialogs> dialogs = nullptr, bool open_argument = true);

// The project a command line names: its first argument that is not an option.
QString project_argument(const QStringList& args);

}  // namespace tovani
