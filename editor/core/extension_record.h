#pragma once
// What the page generator reads from a loaded extension. The extension layer
// implements it on top of the embedded interpreter; tests use plain C++
// stand-ins.

#include <memory>
#include <optional>
#include <string>

#include "editor/core/brick.h"
#include "editor/core/ordered_map.h"

namespace tovani {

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
    virtual std::string generate(const Brick& brick, int level) const = 0;

    // Whether the record has an `html_template`.
    virtual bool has_html_template() const = 0;
    // The template filled with the brick's properties, or nullopt when it
    // cannot be filled (the generator then writes its failure comment).
    virtual std::optional<std::string> fill_template(const Brick& brick) const = 0;
};

// Loaded extensions in load order: block type -> record.
using ExtensionRecords = OrderedMap<std::shared_ptr<const ExtensionRecord>>;

}  // namespace tovani
