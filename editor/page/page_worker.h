#pragma once
// Generates pages of frozen trees (frozen_tree.h) on a thread of its own, so
// a large page never holds the interface while it is written.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"

namespace tovani {

class PageWorker {
public:
    struct Job {
        std::uint64_t version = 0;                   // which state of the tree `root` is
        FrozenPtr tree;                              // frozen: nobody writes it again
        std::shared_ptr<const Catalogue> catalogue;  // a copy the interface does not change
        std::string buffer;                          // memory for the page, kept from earlier runs
        std::size_t expected_size = 0;               // room the page will likely need
        std::vector<std::shared_ptr<const BrickPage>> dropped;  // pages edits let go, released after the run
    };
    struct Result {
        std::uint64_t version = 0;
        std::string page;     // the page, or what is left of the buffer after a failure
        std::string failure;  // why generation failed; empty when it did not
    };
    // `done` is called on the worker thread after each run.
    explicit PageWorker(std::function<void(Result)> done);
    // Waits for the run in progress.
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Starts a run. The caller starts the next one only after `done` of the last.
    void start(Job job);
    // Frees `unused` on the worker thread: a large block given back to the
    // system would hold the interface for milliseconds.
    void release(std::string unused);

private:
    void work();

    std::function<void(Result)> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    std::vector<std::string> released_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace tovani
