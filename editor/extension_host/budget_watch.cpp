#include "editor/extension_host/budget_watch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <pybind11/pybind11.h>

#include "editor/core/errors.h"
#include "editor/extension_host/budget_text.h"
#include "editor/extension_host/python_runtime.h"

namespace tovani::python {
namespace py = pybind11;

namespace {

// Pause between two interruptions once the budget is spent.
constexpr auto kRepeat = std::chrono::milliseconds(200);

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// One thread for the whole process watches every running budget (a hook on
// the interface thread, a load on a worker), so a budget costs no thread of
// its own. It sleeps until the earliest deadline and raises TimeoutError in
// the thread whose budget is spent.
//
// Lock order: the watcher takes the GIL before the mutex and never waits for
// the GIL while holding the mutex; the watched threads take the mutex only
// briefly, with the GIL held.
class BudgetWatcher {
public:
    static BudgetWatcher& instance() {
        // Never destroyed: its thread waits for ever and the process may end
        // while it does.
        static BudgetWatcher* watcher = new BudgetWatcher;
        return *watcher;
    }

    std::uint64_t arm(unsigned long target, double seconds) {
        std::lock_guard lock(mutex_);
        const std::uint64_t id = ++last_id_;
        const Clock::time_point deadline = after(seconds);
        budgets_.emplace(id, Budget{target, deadline, false});
        // The hooks of one run share a deadline: the watcher is woken only
        // when it would sleep past this one, not once per hook.
        if (deadline < sleeping_until_) wake_.notify_one();
        return id;
    }

    // Ends a budget and tells whether it was spent. Called with the GIL held.
    bool disarm(std::uint64_t id) {
        bool fired = false;
        unsigned long target = 0;
        {
            std::lock_guard lock(mutex_);
            auto it = budgets_.find(id);
            fired = it->second.fired;
            target = it->second.target;
            budgets_.erase(it);
        }
        // An interruption that came too late to be seen must not hit the next code.
        if (fired) PyThreadState_SetAsyncExc(target, nullptr);
        return fired;
    }

private:
    struct Budget {
        unsigned long target;
        Clock::time_point next;  // the deadline, then the next repeat
        bool fired;
    };

    BudgetWatcher() { std::thread([this] { watch(); }).detach(); }

    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (budgets_.empty()) {
                sleeping_until_ = Clock::time_point::max();
                wake_.wait(lock);
                continue;
            }
            auto earliest = budgets_.begin()->second.next;
            for (const auto& [id, b] : budgets_) earliest = std::min(earliest, b.next);
            if (Clock::now() < earliest) {
                // Budgets that end meanwhile leave it to wake for nothing, once.
                sleeping_until_ = earliest;
                wake_.wait_until(lock, earliest);
                continue;
            }
            sleeping_until_ = Clock::time_point::min();  // awake
            // Raw GIL calls: this thread is not known to pybind11.
            lock.unlock();
            const PyGILState_STATE gil = PyGILState_Ensure();
            lock.lock();
            const auto now = Clock::now();
            for (auto& [id, b] : budgets_) {
                if (now < b.next) continue;
                PyThreadState_SetAsyncExc(b.target, PyExc_TimeoutError);
                b.fired = true;
                b.next = now + kRepeat;
            }
            lock.unlock();
            PyGILState_Release(gil);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::uint64_t, Budget> budgets_;
    std::uint64_t last_id_ = 0;
    // What the watcher sleeps toward (max: until woken; min: it is awake).
    Clock::time_point sleeping_until_ = Clock::time_point::max();
};

// A budget for the calling thread, ended however the body ends.
class BudgetWatch {
public:
    explicit BudgetWatch(double seconds) : id_(BudgetWatcher::instance().arm(PyThread_get_thread_ident(), seconds)) {}
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;
    ~BudgetWatch() {
        if (!ended_) BudgetWatcher::instance().disarm(id_);
    }

    // Ends the budget; whether it was spent.
    bool end() {
        ended_ = true;
        return BudgetWatcher::instance().disarm(id_);
    }

private:
    const std::uint64_t id_;
    bool ended_ = false;
};

}  // namespace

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
        fired = watch.end();
    }
    if (fired) throw TovaniError(timeout_text(reported_seconds > 0 ? reported_seconds : seconds));
    if (failure) throw TovaniError(*failure);
}

}  // namespace tovani::python
