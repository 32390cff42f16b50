#pragma once
// A time budget for extension code. The code runs on the calling thread,
// which holds the GIL; a helper thread raises TimeoutError in it once the
// budget is spent, and again every moment after, so that a script catching
// the first one is still stopped. The exception arrives between two Python
// instructions: code waiting inside a C call (time.sleep, a blocking read)
// is only stopped when that call returns.

#include <functional>
#include <optional>
#include <string>

namespace tovani::python {

// Hooks run on the interface thread, whose watchdog fires after 5 seconds.
inline constexpr double HOOK_BUDGET_SECONDS = 3.0;
// Loads run on a worker thread while the interface keeps its event loop.
inline constexpr double LOAD_BUDGET_SECONDS = 10.0;

// The text of a spent budget: "扩展运行超时（超过 3 秒），已停止".
std::string timeout_text(double seconds);

// Runs `body` under the budget. A Python failure escaping `body` becomes a
// TovaniError with the interpreter's text (computed within the budget); a
// spent budget becomes a TovaniError with timeout_text, whatever `body` did
// after it. TovaniErrors thrown by `body` pass through. The caller holds the
// GIL.
// `reported_seconds` is the budget the timeout text names when it differs
// from `seconds` (the part of a shared budget that was left).
void run_with_budget(double seconds, const std::function<void()>& body, double reported_seconds = 0);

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

}  // namespace tovani::python
