#pragma once
// Measures the cards of a large tree on a thread of its own, from a frozen
// copy, while the window shows the top of the page: a new tree of a million
// bricks takes a second or more to measure, which the window must not wait
// for. The result comes back on the window's thread.
//
// A kind of card no sample has been measured for cannot be measured off the
// window's thread: the result then names such kinds, and the window
// measures them and starts again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QPointer>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/views/card_shapes.h"
#include "editor/views/stage_extents.h"

class QObject;

namespace tovani {

class StageMeasurer {
public:
    struct Result {
        std::uint64_t job = 0;
        std::unique_ptr<StageExtents> extents;  // null when kinds of card were missing
        std::vector<std::pair<std::string, BrickId>> missing;  // a kind, and a brick of that kind
        std::shared_ptr<const CardShapes::Known> shapes;  // what the measures point into
        FrozenPtr tree;
        std::shared_ptr<const Catalogue> catalogue;
    };
    using Done = std::function<void(Result)>;

    // Results go to `done` on the thread of `context`, while it lives.
    StageMeasurer(QObject* context, Done done) : context_(context), done_(std::move(done)) {}
    ~StageMeasurer() { stop(); }
    StageMeasurer(const StageMeasurer&) = delete;
    StageMeasurer& operator=(const StageMeasurer&) = delete;

    // Measures `tree` whole with the shapes known; a job under way is given up.
    std::uint64_t start(FrozenPtr tree, std::shared_ptr<const Catalogue> catalogue,
                        std::shared_ptr<const CardShapes::Known> shapes);
    // Gives up the job under way, if any; its result never comes.
    void stop();
    bool running() const { return thread_.joinable(); }

private:
    QPointer<QObject> context_;
    Done done_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::uint64_t jobs_ = 0;
};

}  // namespace tovani
