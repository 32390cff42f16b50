#pragma once
// Waits for an extension script's load in the extension host on a worker
// thread while the interface thread keeps its event loop, and so its
// heartbeat, running. The records come back to the interface thread, which
// alone puts them into the catalogue.

#include <string>

#include "editor/extensions/host_link.h"

namespace tovani {

// Blocks the caller (the interface thread) in a local event loop until the
// load is done; user input is held back meanwhile. The link ends a host
// that outruns the budget, so this returns shortly after it at the latest.
// Throws the load's TovaniError.
HostLoad load_off_thread(HostLink& link, const std::string& code, const std::string& source, double budget_seconds);

}  // namespace tovani
