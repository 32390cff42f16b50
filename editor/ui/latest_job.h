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
#include <vector>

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
    ~LatestJob() {
        stop();
        join_given_up(true);
    }
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;

    // Starts `work`; `done` gets its result. Without a thread to spare the
    // work runs here, before this returns, and `done` follows as usual.
    void start(Work work, Done done) {
        stop();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        stop_ = stop;
        auto over = std::make_shared<std::atomic<bool>>(false);
        over_ = over;
        auto run = [context = context_, stop, over, work = std::move(work), done = std::move(done)] {
            const OverWhenLeft mark{*over};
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

    // Gives up the job under way; its result never comes. The window does
    // not wait for it: a job given up may take a moment to see it, and to
    // free what it made, so its thread is joined once it is over.
    void stop() {
        if (stop_) stop_->store(true);
        if (thread_.joinable()) given_up_.emplace_back(std::move(thread_), std::move(over_));
        stop_.reset();
        over_.reset();
        join_given_up(false);
    }

    // Whether a job was started and its result has not come or been given up.
    bool running() const { return stop_ && !stop_->load(); }
    // The result came: the job is over.
    void finished() {
        if (thread_.joinable()) thread_.join();
        stop_.reset();
        over_.reset();
    }

private:
    struct OverWhenLeft {
        std::atomic<bool>& over;
        ~OverWhenLeft() { over.store(true, std::memory_order_release); }
    };
    using GivenUp = std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>;

    // Joins the threads of jobs given up that are over (all of them, waiting, if `all`).
    void join_given_up(bool all) {
        std::erase_if(given_up_, [all](GivenUp& job) {
            if (!all && !job.second->load(std::memory_order_acquire)) return false;
            job.first.join();
            return true;
        });
    }

    QPointer<QObject> context_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<std::atomic<bool>> over_;
    std::vector<GivenUp> given_up_;
};

}  // namespace tovani
