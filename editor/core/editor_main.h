#pragma once
// The editor program's start-up and end, in one place: the real `main` and
// test programs that must start exactly like it share this.

#include <functional>

namespace tovani {

class App;

// Readies the toolkit for the editor's widgets: the Chinese texts of its own
// boxes and choosers and the fonts of the interface. Call once, right after
// the application object exists and before any widget does; the editor and
// the widget test programs share it, so tests see what users see.
void prepare_interface();

// Starts the toolkit, builds the App in its main window, lets `before_loop`
// act on it, runs the event loop and ends the process with the loop's status.
// The end is immediate: the watchdog thread still reads the heartbeat, so
// nothing may be torn down under it.
[[noreturn]] void run_editor(int argc, char** argv, const std::function<void(App&)>& before_loop = {});

}  // namespace tovani
