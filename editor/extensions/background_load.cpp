#include "editor/extensions/background_load.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QTimer>

#include "editor/core/errors.h"
#include "editor/extensions/python_runtime.h"
#include "editor/extensions/run_budget.h"

namespace tovani {
namespace {

// How often the interface looks whether the worker is done.
constexpr int kPollMs = 20;
// The budget stops Python code; a script stuck inside one call into C
// (time.sleep, a read without time-out) is given up this much later.
constexpr double kGraceSeconds = 2.0;

// Shared with the worker, which may outlive the wait when it is given up.
struct LoadState {
    std::atomic<bool> done{false};
    python::ScriptOutcome outcome;
};

}  // namespace

python::ScriptOutcome run_script_off_thread(const std::string& code, const std::string& source, double budget_seconds) {
    python::ensure_started();
    auto state = std::make_shared<LoadState>();
    std::thread([state, code, source, budget_seconds] {
        {
            python::PythonLock gil;
            state->outcome = python::run_extension_script(code, source, budget_seconds);
        }
        state->done.store(true, std::memory_order_release);
    }).detach();

    const auto give_up_at = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(budget_seconds + kGraceSeconds));
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (state->done.load(std::memory_order_acquire) || std::chrono::steady_clock::now() >= give_up_at) loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    // A worker that is still busy is left to finish on its own; nothing of
    // what it makes is registered.
    if (!state->done.load(std::memory_order_acquire))
        throw TovaniError(python::timeout_text(budget_seconds) + "（脚本卡在无法打断的操作里，已放弃等待）");
    return std::move(state->outcome);
}

}  // namespace tovani
