#pragma once
// Work the window must not wait for (measuring a large tree, preparing a
// large page for the code pane) runs on a thread of its own, one job at a
// time; its result comes back on the thread of `context`, while that lives.
// A new job gives up the one before: that one is asked to stop, and its
// result never comes. Header only.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace tovani {

template <class Result>
class LatestJob {
public:
    // Work looks at `stop` now and then and gives up (returns nothing) once it is set.
    using Work = std::function<std::optional<Result>(const std::atomic<bool>& stop)>;
    using Done = std::function<void(Result)>;

    explicit LatestJob(QObject* context) : context_(context) {}
    ~LatestJob() { stop(); }
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;

    // Starts `work`; `done` gets its result. Without a thread to spare the
    // work runs here, before this returns, and `done` follows as usual.
    void start(Work work, Done done) {
        stop();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        stop_ = stop;
        auto run = [context = context_, stop, work = std::move(work), done = std::move(done)] {
            std::optional<Result> result = work(*stop);
            if (!result || stop->load()) return;
            auto shared = std::make_shared<Result>(std::move(*result));
            QMetaObject::invokeMethod(
                context.data(),
                [stop, done, shared] {
                    if (!stop->load()) done(std::move(*shared));
                },
                Qt::QueuedConnection);
        };
        try {
            thread_ = std::thread(run);
        } catch (const std::system_error&) {
            run();
        }
    }

    // Gives up the job under way; its result never comes.
    void stop() {
        if (stop_) stop_->store(true);
        if (thread_.joinable()) thread_.join();
        stop_.reset();
    }

    // Whether a job was started and its result has not come or been given up.
    bool running() const { return stop_ && !stop_->load(); }
    // The result came: the job is over.
    void finished() {
        if (thread_.joinable()) thread_.join();
        stop_.reset();
    }

private:
    QPointer<QObject> context_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace tovani
