/*
 * Turns hook budgets into per-call allowances on steady_clock. A HookRun fixes its deadline at its
 * first allowance and clamps it by the stall limit that was set at construction.
 */
#include "editor/extensions/run_budget.h"

#include <algorithm>

#include "editor/core/errors.h"

namespace tovani {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

HookRun::HookRun(std::optional<double> time_left) {
    if (time_left) stall_limit_ = after(*time_left);
}

HookAllowance HookRun::next_allowance(double hook_budget_seconds) {
    // Only the first call sets the deadline and budget_; later calls ignore their
    // hook_budget_seconds.
    if (!deadline_) {
        budget_ = hook_budget_seconds;
        deadline_ = after(hook_budget_seconds);
    }
    Clock::time_point deadline = *deadline_;
    if (stall_limit_) deadline = std::min(deadline, *stall_limit_);
    // With a 3 s budget started now and a stall limit 2 s away, left is 2 s and reported stays 3.
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) throw TovaniError(timeout_text(budget_));
    return {left, budget_};
}

HookAllowance next_hook_allowance(HookRun* run, double hook_budget_seconds) {
    // Outside a run nothing is clocked.
    if (!run) return {hook_budget_seconds, hook_budget_seconds};
    return run->next_allowance(hook_budget_seconds);
}

}  // namespace tovani
