#pragma once
// Where every card of the stage lies, without drawing it. A card's height is
// the height of its own parts (head, property rows, empty slot frames) plus
// the heights of its children's cards; its natural width is the widest of
// its own parts and of its children's cards with the sides a slot adds. The
// own parts come from a measured sample per kind of card (`Measure`); the
// rest is sums and maxima, kept per brick until a change below it. A change
// marks the path up to the root; each card on it is measured again for the
// children that changed only (a slot of a million children costs a scan of
// pointers, not a million look-ups).
//
// A brick without children (most of a large page) keeps nothing: its card
// is its shape, looked up again when asked.
//
// This lets the stage draw only the cards near the viewport and stand in for
// the others with gaps. Heights and tops are 64-bit: a page of millions of
// cards is taller than 32 bits of pixels can say.

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/ui/free_elsewhere.h"

namespace tovani {

// The measured parts of one card whose slots are empty.
struct CardShape {
    int height = 0;
    int width = 0;  // natural width
    // What a child's card adds to the width: the card's and the slot frame's sides.
    int child_sides = 0;
    // For each drawn slot: the top of its first child, from the card's top.
    std::vector<int> slot_tops;
};

// The children of one drawn slot: tops[i] is the top of child i from the top
// of the slot's children's area; tops.back() is the height of them all.
struct SlotRun {
    std::vector<qint64> tops;
    // Which brick each child was and its natural width, so that a change
    // measures again only the children that changed.
    std::vector<BrickId> bricks;
    std::vector<int> widths;
    int widest = 0;  // the natural width of the widest child

    std::size_t count() const { return tops.size() - 1; }
    qint64 height() const { return tops.back(); }
};

class StageExtents {
public:
    // The shape of the brick's card; the reference must stay valid until clear().
    using Measure = std::function<const CardShape&(const Brick&)>;
    StageExtents(const Catalogue& catalogue, const BrickReader& bricks, Measure measure)
        : catalogue_(catalogue), bricks_(bricks), measure_(std::move(measure)) {}

    qint64 height(const Brick& brick) { return entry(brick).height; }
    int width(const Brick& brick) { return entry(brick).width; }
    const CardShape& shape(const Brick& brick) { return *entry(brick).shape; }
    // The children of the `slot`-th drawn slot of `brick`.
    const SlotRun& run(const Brick& brick, std::size_t slot) { return run_of(entry(brick), slot); }
    // The top of the children's area of the `slot`-th drawn slot, from the card's top.
    qint64 slot_top(const Brick& brick, std::size_t slot);
    // The top of the brick's card from the top of the root's card.
    qint64 top_of(const Brick& brick);

    // The children of `parent` changed: it and the bricks above it are measured
    // again, each for what changed in its slots.
    void changed(BrickId parent);
    // `brick` and its subtree left the tree: what is known of them goes.
    void forget(const Brick& brick);
    // Everything is measured again (a new tree, a changed catalogue).
    // Forgets every measure; a large tree's are freed on a pool thread
    // (hundreds of milliseconds here).
    void clear() { free_elsewhere(std::exchange(entries_, {})); }

    // For a large tree, measured whole on another thread: measures only as
    // many of the first children of `root` as make about `bricks` bricks, so
    // that the top of the page shows at once; the others count for nothing
    // until `take_measures` brings the whole measure.
    void measure_top(const Brick& root, std::size_t bricks);
    // Measures the whole tree under `root`; on any thread, when the bricks
    // and the catalogue are a frozen copy and a copy of their own.
    void measure_all(const Brick& root) { (void)entry(root); }
    // The measures `other` made of the same bricks (a frozen copy of this
    // tree) replace these.
    void take_measures(StageExtents&& other) { entries_ = std::move(other.entries_); }

private:
    struct Entry {
        BrickId parent;  // where the brick was measured: its warning depends on it
        qint64 height = 0;
        int width = 0;
        const CardShape* shape = nullptr;
        // One per drawn slot; none when every drawn slot is empty, as most
        // are on a large page (a run per empty slot was most of the memory).
        std::vector<SlotRun> runs;
        // Out of date since a change below it; `changed` names the children
        // on the path of that change (their place stays, their size may not).
        bool stale = false;
        std::vector<BrickId> changed;
        // Per drawn slot, how many children are measured; empty for all.
        std::vector<std::size_t> limits;
    };
    // The entry of a brick without children is `leaf_`, filled for the
    // asking and valid until the next call.
    const Entry& entry(const Brick& brick);
    Entry& parent_entry(const Brick& brick);
    // Brings `e` in line with `brick`'s slots as they are now.
    void measure_slots(Entry& e, const Brick& brick);
    static const SlotRun& run_of(const Entry& entry, std::size_t slot);

    const Catalogue& catalogue_;
    const BrickReader& bricks_;
    Measure measure_;
    std::unordered_map<BrickId, Entry> entries_;
    Entry leaf_;
};

}  // namespace tovani
