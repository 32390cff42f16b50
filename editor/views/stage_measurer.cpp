#include "editor/views/stage_measurer.h"

#include <map>
#include <unordered_map>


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
        const bool known_type = CardShapes::plain(brick) && catalogue_.find(brick.btype) != nullptr;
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

std::optional<StageMeasures> measure_stage(FrozenPtr tree, std::shared_ptr<const Catalogue> catalogue,
                                           std::shared_ptr<const CardShapes::Known> shapes,
                                           const std::atomic<bool>& stop) {
    StageMeasures result{nullptr, {}, std::move(shapes), std::move(tree), std::move(catalogue)};
    try {
        KnownShapes known(*result.catalogue, *result.tree, *result.shapes, stop);
        auto extents = std::make_unique<StageExtents>(
            *result.catalogue, *result.tree, [&known](const Brick& brick) -> const CardShape& { return known.of(brick); });
        extents->measure_all(result.tree->root());
        result.missing = known.missing();
        if (result.missing.empty()) result.extents = std::move(extents);
    } catch (const Stopped&) {
        return std::nullopt;
    } catch (const std::exception&) {
        // Out of memory: nothing is measured, and the window measures as it
        // would without a thread.
        result.missing.clear();
    }
    return result;
}

}  // namespace tovani
