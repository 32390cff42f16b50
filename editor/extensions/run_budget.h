#pragma once
// The time budgets of extension code. The code runs in the extension host;
// the host stops Python code whose budget is spent, and the editor ends the
// host when it has not answered shortly after, so no call into an extension
// keeps the editor waiting longer than its budget.

#include <optional>
#include <string>

#include "editor/extension_host/budget_text.h"

namespace tovani {

// Hooks are called from the interface thread, whose watchdog fires after 5 seconds.
inline constexpr double HOOK_BUDGET_SECONDS = 3.0;
// The editor waits for a load on a worker thread while the interface keeps its event loop.
inline constexpr double LOAD_BUDGET_SECONDS = 10.0;

// The `generate` hooks of one generation run share one budget: hooks that are
// each quick enough must not add up to a stalled interface, which the
// watchdog would end. While a scope is open on a thread, the first hook call
// starts the run's clock with its own budget and every later call gets only
// what is left. `time_left` bounds the run further: the time the interface
// thread may still spend before the watchdog would take it for stalled (one
// handler may generate twice, and work before the run counts too). Outside a
// scope every call has its full budget.
class HookRunScope {
public:
    explicit HookRunScope(std::optional<double> time_left = std::nullopt);
    ~HookRunScope();
    HookRunScope(const HookRunScope&) = delete;
    HookRunScope& operator=(const HookRunScope&) = delete;
};

struct HookAllowance {
    double seconds;   // for this call
    double reported;  // the budget a timeout names
};
// The time the next hook call on this thread may take. Throws TovaniError with
// the timeout text when the run's budget is already spent.
HookAllowance next_hook_allowance(double hook_budget_seconds);

}  // namespace tovani
