#pragma once
// Runs an extension script's own code (top level, register() and reading
// its records) on a worker thread while the interface thread keeps its
// event loop, and so its heartbeat, running. The records come back to the
// interface thread, which alone puts them into the catalogue.

#include <string>

#include "editor/extensions/extension_script.h"

namespace tovani {

// Blocks the caller (the interface thread) in a local event loop until the
// script is done or its budget is spent; user input is held back meanwhile.
// A script stuck in a call the budget cannot interrupt is given up shortly
// after its budget (TovaniError), so the editor never hangs behind the busy
// window.
python::ScriptOutcome run_script_off_thread(const std::string& code, const std::string& source, double budget_seconds);

}  // namespace tovani
