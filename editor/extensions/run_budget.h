#pragma once
// The time budgets of extension code. The code runs in the extension host;
// the host stops Python code whose budget is spent, and the editor ends the
// host when it has not answered shortly after, so no call into an extension
// keeps the editor waiting longer than its budget.

#include <chrono>
#include <optional>
#include <string>

#include "editor/extension_host/budget_text.h"

namespace tovani {

// Hooks are called from the interface thread, whose watchdog fires after 5 seconds.
inline constexpr double HOOK_BUDGET_SECONDS = 3.0;
// The editor waits for a load on a worker thread while the interface keeps its event loop.
inline constexpr double LOAD_BUDGET_SECONDS = 10.0;

struct HookAllowance {
    double seconds;   // for this call
    double reported;  // the budget a timeout names
};

// The `generate` hooks of one generation run share one budget: hooks that are
// each quick enough must not add up to a stalled interface, which the
// watchdog would end. Whoever runs the hooks of a run makes one HookRun and
// hands it to each of them. The first hook call starts the run's clock with
// its own budget and every later call gets only what is left. `time_left`
// bounds the run further: the time the interface thread may still spend
// before the watchdog would take it for stalled (one handler may generate
// twice, and work before the run counts too). A call outside any run has its
// full budget.
class HookRun {
public:
    explicit HookRun(std::optional<double> time_left = std::nullopt);

    // The time the next hook call of the run may take. Throws TovaniError
    // with the timeout text when the run's budget is already spent.
    HookAllowance next_allowance(double hook_budget_seconds);

private:
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline_;     // set by the run's first hook
    std::optional<Clock::time_point> stall_limit_;  // from `time_left`
    double budget_ = 0;
};

// The time the next hook call may take: what is left of `run`, or the full
// budget outside a run (`run` null).
HookAllowance next_hook_allowance(HookRun* run, double hook_budget_seconds);

}  // namespace tovani
