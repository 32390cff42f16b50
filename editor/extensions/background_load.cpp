#include "editor/extensions/background_load.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QTimer>

namespace tovani {
namespace {

// How often the interface looks whether the worker is done.
constexpr int kPollMs = 20;

struct LoadState {
    std::atomic<bool> done{false};
    HostLoad outcome;
    std::exception_ptr failure;
};

}  // namespace

HostLoad load_off_thread(HostLink& link, const std::string& code, const std::string& source, double budget_seconds) {
    LoadState state;
    std::thread worker([&] {
        try {
            state.outcome = link.load(code, source, budget_seconds);
        } catch (...) {
            state.failure = std::current_exception();
        }
        state.done.store(true, std::memory_order_release);
    });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (state.done.load(std::memory_order_acquire)) loop.quit();
    });
    poll.start();
    if (!state.done.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (state.failure) std::rethrow_exception(state.failure);
    return std::move(state.outcome);
}

}  // namespace tovani
