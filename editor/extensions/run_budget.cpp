#include "editor/extensions/run_budget.h"

#include <chrono>

#include "editor/core/errors.h"

namespace tovani {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The open generation run of this thread, if any.
struct HookRun {
    bool open = false;
    std::optional<Clock::time_point> deadline;     // set by the run's first hook
    std::optional<Clock::time_point> stall_limit;  // from the scope
    double budget = 0;
};
thread_local HookRun current_run;

}  // namespace

HookRunScope::HookRunScope(std::optional<double> time_left) {
    current_run = HookRun{true, std::nullopt, std::nullopt, 0};
    if (time_left) current_run.stall_limit = after(*time_left);
}

HookRunScope::~HookRunScope() { current_run = HookRun{}; }

HookAllowance next_hook_allowance(double hook_budget_seconds) {
    if (!current_run.open) return {hook_budget_seconds, hook_budget_seconds};
    if (!current_run.deadline) {
        current_run.budget = hook_budget_seconds;
        current_run.deadline = after(hook_budget_seconds);
    }
    Clock::time_point deadline = *current_run.deadline;
    if (current_run.stall_limit) deadline = std::min(deadline, *current_run.stall_limit);
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) throw TovaniError(timeout_text(current_run.budget));
    return {left, current_run.budget};
}

}  // namespace tovani
