#pragma once
// What the page generator reads from a loaded extension. The extension layer
// implements it on top of the embedded interpreter; tests use plain C++
// stand-ins.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/ordered_map.h"

namespace tovani {

class ExtensionRecord;

class BrickReader;
// The time budget that the hooks of one generation run share
// (editor/extensions/run_budget.h); whoever runs the hooks owns it.
class HookRun;

// One call of a `generate` hook: the brick and the bricks it lies among
// (a frozen copy, or a tree's storage), which the hook may read.
struct HookCall {
    const ExtensionRecord* record;
    const BrickReader* bricks;
    const Brick* brick;
    int level;
};

class ExtensionRecord {
public:
    virtual ~ExtensionRecord() = default;

    // The record's `css` and `js` texts; nullopt when the record has none.
    // Throws TovaniError when the value is present but not text.
    virtual std::optional<std::string> css() const = 0;
    virtual std::optional<std::string> js() const = 0;

    // Whether the record has a `generate` hook (whatever its value).
    virtual bool has_generate() const = 0;
    // Runs the hook for `brick` at indentation `level`; the result is the
    // element's whole text, used as it is. Throws TovaniError when the hook
    // fails or returns something other than text.
    virtual std::string generate(const BrickReader& bricks, const Brick& brick, int level) const = 0;

    // Records whose hooks run elsewhere and are cheaper to hand over several
    // at a time answer the same non-null group; the generator then gathers
    // the calls of a run and hands them to generate_all together.
    virtual const void* hook_group() const { return nullptr; }
    // Runs `calls`, whose records all belong to this record's group, in
    // order and appends each text to `texts`. The calls take their time
    // from `run`, the budget of the generation run they belong to (null
    // outside a run). At the first failure it throws TovaniError and runs no
    // later call; `texts` then ends before the failing call.
    virtual void generate_all(const std::vector<HookCall>& calls, [[maybe_unused]] HookRun* run,
                              std::vector<std::string>& texts) const {
        for (const HookCall& call : calls) texts.push_back(call.record->generate(*call.bricks, *call.brick, call.level));
    }

    // Whether the record has an `html_template`.
    virtual bool has_html_template() const = 0;
    // The template filled with the brick's properties, or nullopt when it
    // cannot be filled (the generator then writes its failure comment).
    virtual std::optional<std::string> fill_template(const Brick& brick) const = 0;
};

// Loaded extensions in load order: block type -> record.
using ExtensionRecords = IndexedOrderedMap<std::shared_ptr<const ExtensionRecord>>;

}  // namespace tovani
