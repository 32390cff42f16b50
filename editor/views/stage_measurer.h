#pragma once
// Measures the cards of a large tree on a thread of its own, from a frozen
// copy, while the window shows the top of the page: a new tree of a million
// bricks takes a second or more to measure, which the window must not wait
// for.
//
// A kind of card no sample has been measured for cannot be measured off the
// window's thread: the measures then name such kinds, and the window
// measures them and starts again.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/views/card_shapes.h"
#include "editor/views/stage_extents.h"

namespace tovani {

struct StageMeasures {
    std::unique_ptr<StageExtents> extents;  // null when kinds of card were missing, or on a failure
    std::vector<std::pair<std::string, BrickId>> missing;  // a kind, and a brick of that kind
    std::shared_ptr<const CardShapes::Known> shapes;  // what the measures point into
    FrozenPtr tree;                                   // what they were made of
    std::shared_ptr<const Catalogue> catalogue;
};

// The measures of the whole of `tree` with the shapes known; nothing once
// `stop` is set. Any thread.
std::optional<StageMeasures> measure_stage(FrozenPtr tree, std::shared_ptr<const Catalogue> catalogue,
                                           std::shared_ptr<const CardShapes::Known> shapes,
                                           const std::atomic<bool>& stop);

}  // namespace tovani
