#pragma once
// One editor for a whole test program, as in the real program: its watchdog
// reads the heartbeat for the life of the process, so the window is never
// torn down and the program ends with _Exit.

#include <functional>
#include <string_view>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/page/page_builder.h"
#include "editor/views/extension_panel.h"
#include "editor/extensions/extensions.h"
#include "editor/views/code_pane.h"
#include "editor/views/palette_view.h"
#include "editor/views/stage_view.h"
#include "editor/window/left_pane.h"
#include "editor/window/main_window.h"
#include "scripted_dialogs.h"

namespace tovani::testing {

MainWindow& win();
Document& doc();
PageBuilder& pages();
// The window's catalogue; types a test adds here are announced to the views.
Catalogue& catalogue();
ScriptedDialogs& dialogs();
PaletteView* palette_view();

// The brick `id` names in the document's storage. Look bricks up again after
// every edit: a `const Brick&` is good only until the tree next changes.
const Brick& doc_at(BrickId id);
// The children of slot `slot` of brick `id`, as they are now.
const BrickIds& doc_slot(BrickId id, std::string_view slot);

// Lets queued calls, shows and deferred deletions happen.
void settle();
// Runs the event loop until `done` holds, for at most `ms` milliseconds;
// true when it held. Generous by default: a busy machine is slow, and the
// wait ends as soon as `done` holds.
inline constexpr int LONG_WAIT_MS = 120'000;
bool wait_until(const std::function<bool()>& done, int ms = LONG_WAIT_MS);
// Makes the window the active one, as a click on it does, and waits until
// it is: the window's shortcuts work only then (a busy window that just
// closed may still hold the activation on a loaded machine).
bool activate_window();
// Runs the event loop for `ms` milliseconds, so the heartbeat is fresh.
void breathe(int ms = 600);

// The body of a widget test program's main(): starts the application
// offscreen, runs every test in a window of its own with scripted dialogs
// (built before the test, destroyed after it) and ends the process.
[[noreturn]] void run_editor_tests(int argc, char** argv);

}  // namespace tovani::testing
