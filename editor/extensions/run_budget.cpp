#include "editor/extensions/run_budget.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <pybind11/pybind11.h>

#include "editor/core/errors.h"
#include "editor/extensions/python_runtime.h"

namespace tovani::python {
namespace py = pybind11;

namespace {

// Pause between two interruptions once the budget is spent.
constexpr auto kRepeat = std::chrono::milliseconds(200);

class BudgetWatch {
public:
    explicit BudgetWatch(double seconds)
        : target_(PyThread_get_thread_ident()),
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))),
          helper_([this] { watch(); }) {}

    // Called with the GIL held, when the body has ended.
    ~BudgetWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        // The helper may be waiting for the GIL right now.
        PyThreadState* saved = PyEval_SaveThread();
        helper_.join();
        PyEval_RestoreThread(saved);
        // An interruption that came too late to be seen must not hit the next code.
        PyThreadState_SetAsyncExc(target_, nullptr);
    }

    bool fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (wake_.wait_until(lock, deadline_, [this] { return done_; })) return;
        for (;;) {
            lock.unlock();
            // Raw GIL calls: this thread is not known to pybind11.
            PyGILState_STATE state = PyGILState_Ensure();
            lock.lock();
            if (!done_) {
                PyThreadState_SetAsyncExc(target_, PyExc_TimeoutError);
                fired_ = true;
            }
            lock.unlock();
            PyGILState_Release(state);
            lock.lock();
            if (wake_.wait_for(lock, kRepeat, [this] { return done_; })) return;
        }
    }

    const unsigned long target_;
    const std::chrono::steady_clock::time_point deadline_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool fired_ = false;
    std::thread helper_;  // last: starts once the rest is ready
};

std::string seconds_text(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

// The open generation run of this thread, if any.
struct HookRun {
    bool open = false;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    double budget = 0;
};
thread_local HookRun current_run;

}  // namespace

HookRunScope::HookRunScope() { current_run = HookRun{true, std::nullopt, 0}; }

HookRunScope::~HookRunScope() { current_run = HookRun{}; }

HookAllowance next_hook_allowance(double hook_budget_seconds) {
    if (!current_run.open) return {hook_budget_seconds, hook_budget_seconds};
    const auto now = std::chrono::steady_clock::now();
    if (!current_run.deadline) {
        current_run.budget = hook_budget_seconds;
        current_run.deadline =
            now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(hook_budget_seconds));
        return {hook_budget_seconds, hook_budget_seconds};
    }
    const double left = std::chrono::duration<double>(*current_run.deadline - now).count();
    if (left <= 0) throw TovaniError(timeout_text(current_run.budget));
    return {left, current_run.budget};
}

std::string timeout_text(double seconds) {
    return "扩展运行超时（超过 " + seconds_text(seconds) + " 秒），已停止";
}

void run_with_budget(double seconds, const std::function<void()>& body, double reported_seconds) {
    std::optional<std::string> failure;
    bool fired = false;
    {
        BudgetWatch watch(seconds);
        try {
            body();
        } catch (py::error_already_set& e) {
            failure = error_text(e);
        } catch (const TovaniError& e) {
            failure = e.what();
        }
        fired = watch.fired();
    }
    if (fired) throw TovaniError(timeout_text(reported_seconds > 0 ? reported_seconds : seconds));
    if (failure) throw TovaniError(*failure);
}

}  // namespace tovani::python
