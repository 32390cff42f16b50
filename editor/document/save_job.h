#pragma once
// One save of a frozen copy of the page, written on a thread of its own so
// the window goes on meanwhile. What it ended with comes back on the thread
// of `context`, through its event queue; a job that outlives its context
// still finishes the file, and nobody is told.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <QObject>

#include "editor/core/brick_store.h"

namespace tovani {

class SaveJob {
public:
    // `ended` gets an empty text, or why nothing was saved.
    using Ended = std::function<void(const std::string& failure)>;
    SaveJob(FrozenPtr frozen, BrickId root, std::string path, QObject* context, Ended ended);
    // Waits for the file: a save is never cut off halfway.
    ~SaveJob();
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    // How far the writing is, 0–100 (by bricks written).
    int percent() const;

private:
    void run(const FrozenPtr& frozen, BrickId root, const std::string& path, QObject* context, const Ended& ended);

    std::atomic<std::size_t> total_{0};
    std::atomic<std::size_t> written_{0};
    std::thread thread_;
};

// Writes `root` of `bricks` to `path` on this thread; the same texts as a job's `ended`.
std::string save_here(const BrickReader& bricks, BrickId root, const std::string& path,
                      std::atomic<std::size_t>* written = nullptr);

}  // namespace tovani
