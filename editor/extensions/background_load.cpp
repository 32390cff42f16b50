/*
 * Runs the link's load through run_off_thread and hands back its result or its exception.
 */
#include "editor/extensions/background_load.h"

#include "editor/ui/off_thread.h"

namespace tovani {

HostLoad load_off_thread(HostLink& link, const std::string& code, const std::string& source, double budget_seconds) {
    return run_off_thread([&] { return link.load(code, source, budget_seconds); });
}

}  // namespace tovani
