#pragma once
// The `generate` calls of a generation run that the generator puts off. A
// hook that runs in the extension host costs a round trip of its own, so the
// calls of a run are gathered and handed over together. Each call keeps its
// place in the text, and its text is written in when the text is needed: at
// the end of the run, where the length of a part decides its form, or before
// a failure of the run is reported (an earlier hook's failure comes first).
// The calls still run in document order and stop at the first failure.

#include <cstddef>
#include <string>
#include <vector>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/core/extension_record.h"

namespace tovani {

class DeferredHooks {
public:
    // `run` is the time budget the calls share (null: each has its own).
    DeferredHooks(const Catalogue& catalogue, const BrickReader& bricks, HookRun* run)
        : catalogue_(catalogue), bricks_(bricks), run_(run) {}

    // A call whose text belongs at `at` in the output. A record of another
    // group than the waiting calls runs them first; a record of no group
    // runs its call at once.
    void add(const ExtensionRecord& record, const Brick& brick, int level, std::size_t at);
    // Whether a call's text belongs at or after `at`.
    bool any_from(std::size_t at) const { return !calls_.empty() && calls_.back().at >= at; }
    // Runs the waiting calls. A failure becomes the run's GenerationError,
    // naming the brick of the failing call.
    void run();
    // Runs the waiting calls and writes the texts that belong at or after
    // `from` into `out`, in place.
    void write_into(std::string& out, std::size_t from);
    void clear();

private:
    struct Deferred {
        HookCall call;
        std::size_t at;
        std::string text;
    };

    const Catalogue& catalogue_;
    const BrickReader& bricks_;
    HookRun* run_;
    std::vector<Deferred> calls_;  // in document order, so by `at`
    std::size_t ran_ = 0;          // the calls before this one have their text
};

}  // namespace tovani
