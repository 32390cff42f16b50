#include "editor/ui/off_thread.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QEventLoop>
#include <QTimer>

namespace tovani {
namespace {

// How often the interface looks whether the worker is done.
constexpr int kPollMs = 20;

}  // namespace

void wait_off_thread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
    });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.load(std::memory_order_acquire)) loop.quit();
    });
    poll.start();
    if (!done.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tovani
