#include "editor/views/stage_measurer.h"

#include <map>
#include <system_error>
#include <unordered_map>

#include <QMetaObject>
#include <QObject>

namespace tovani {
namespace {

struct Stopped {};

// The shape of each brick of a frozen copy from the shapes known, by the
// same key the window uses; the kinds not known are gathered.
class KnownShapes {
public:
    KnownShapes(const Catalogue& catalogue, const BrickReader& bricks, const CardShapes::Known& known,
                const std::atomic<bool>& stop)
        : catalogue_(catalogue), bricks_(bricks), known_(known), stop_(stop) {}

    const CardShape& of(const Brick& brick) {
        if (stop_.load(std::memory_order_relaxed)) throw Stopped{};
        // A type the catalogue has: its kind depends on the type and the
        // parent's type only (names are kept once, so their addresses do).
        const Brick* parent = bricks_.parent_of(brick);
        const auto quick = std::pair{brick.btype.kept(), parent ? parent->btype.kept() : nullptr};
        const bool known_type = catalogue_.find(brick.btype) != nullptr;
        if (known_type)
            if (const auto it = by_types_.find(quick); it != by_types_.end()) return *it->second;
        std::string key = CardShapes::key_of(catalogue_, bricks_, brick);
        const auto it = known_.find(key);
        if (it == known_.end()) {
            missing_.emplace(std::move(key), brick.id);
            return kNone;
        }
        if (known_type) by_types_.emplace(quick, it->second.get());
        return *it->second;
    }

    std::vector<std::pair<std::string, BrickId>> missing() const { return {missing_.begin(), missing_.end()}; }

private:
    static inline const CardShape kNone{};
    const Catalogue& catalogue_;
    const BrickReader& bricks_;
    const CardShapes::Known& known_;
    const std::atomic<bool>& stop_;
    std::map<std::pair<const std::string*, const std::string*>, const CardShape*> by_types_;
    std::map<std::string, BrickId> missing_;
};

}  // namespace

std::uint64_t StageMeasurer::start(FrozenPtr tree, std::shared_ptr<const Catalogue> catalogue,
                                   std::shared_ptr<const CardShapes::Known> shapes) {
    stop();
    const std::uint64_t job = ++jobs_;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    Result result;
    result.job = job;
    result.shapes = std::move(shapes);
    result.tree = std::move(tree);
    result.catalogue = std::move(catalogue);
    try {
        thread_ = std::thread([this, stop, result = std::move(result)]() mutable {
            try {
                KnownShapes shapes(*result.catalogue, *result.tree, *result.shapes, *stop);
                auto extents = std::make_unique<StageExtents>(
                    *result.catalogue, *result.tree, [&shapes](const Brick& brick) -> const CardShape& {
                        return shapes.of(brick);
                    });
                extents->measure_all(result.tree->root());
                result.missing = shapes.missing();
                if (result.missing.empty()) result.extents = std::move(extents);
            } catch (const Stopped&) {
                return;
            } catch (const std::exception&) {
                // Out of memory: the result says nothing is measured, and the
                // window measures as it would without a thread.
                result.missing.clear();
                result.extents.reset();
            }
            if (stop->load()) return;
            auto shared = std::make_shared<Result>(std::move(result));
            QMetaObject::invokeMethod(
                context_.data(),
                [this, stop, shared] {
                    if (!stop->load()) done_(std::move(*shared));
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the caller measures the tree itself.
        QMetaObject::invokeMethod(
            context_.data(), [this, job] { done_(Result{job, {}, {}, {}, {}, {}}); }, Qt::QueuedConnection);
    }
    return job;
}

void StageMeasurer::stop() {
    if (stop_) stop_->store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace tovani
