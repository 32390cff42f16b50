/*
 * Generates one page at a time on a thread of its own. start and release put work under mutex_ and
 * wake work(), which takes the pending job and any released buffers, generates outside the lock
 * and hands the result to done_ on that thread. The destructor sets stopping_ and joins, so a run
 * in progress finishes but a job not yet taken is dropped.
 */
#include "editor/page/page_worker.h"

#include <exception>

#include "editor/generator/page_generator.h"

namespace tovani {

PageWorker::PageWorker(std::function<void(Result)> done) : done_(std::move(done)), thread_([this] { work(); }) {}

PageWorker::~PageWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PageWorker::start(Job job) {
    {
        const std::lock_guard lock(mutex_);
        // A job not yet taken is replaced, not queued.
        job_ = std::move(job);
    }
    wake_.notify_one();
}

void PageWorker::release(std::string unused) {
    {
        const std::lock_guard lock(mutex_);
        released_.push_back(std::move(unused));
    }
    wake_.notify_one();
}

void PageWorker::work() {
    for (;;) {
        Job job;
        std::vector<std::string> released;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || job_ || !released_.empty(); });
            if (stopping_) return;
            released.swap(released_);
            if (!job_) continue;  // `released` is freed here
            job = std::move(*job_);
            job_.reset();
        }
        // Freed outside the lock, so start and release never wait while memory goes back to the
        // system.
        released.clear();
        Result result{job.version, std::move(job.buffer), {}};
        result.page.reserve(job.expected_size);
        try {
            generate_page_into(result.page, *job.tree, job.tree->root(), *job.catalogue);
        } catch (const std::exception& e) {
            result.failure = e.what();
        }
        // The frozen bricks only this run still held go here, not on the interface thread.
        job.tree.reset();
        job.dropped.clear();
        done_(std::move(result));
    }
}

}  // namespace tovani
