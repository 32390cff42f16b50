#pragma once
// Small builders for generator tests: bricks with properties, children in
// slots, and expected texts written one line per argument.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "editor/core/brick.h"
#include "editor/generator/extension_record.h"

namespace tovani::testing {

// No loaded extensions; a generator keeps a reference to the records it is
// given, so tests hand it this one rather than a temporary.
inline const ExtensionRecords kNoExtensions;

inline BrickPtr make(const std::string& btype,
                     std::initializer_list<std::pair<std::string, std::string>> props = {}) {
    BrickPtr brick = Brick::create(btype);
    for (const auto& [key, value] : props) brick->props.set(key, value);
    return brick;
}

// Appends `child` to `slot` of `parent` and returns the child.
inline BrickPtr add(const BrickPtr& parent, const std::string& slot, BrickPtr child) {
    parent->append_child(slot, child);
    return child;
}

inline std::string lines(std::initializer_list<std::string_view> rows) {
    std::string out;
    bool first = true;
    for (std::string_view row : rows) {
        if (!first) out += '\n';
        out += row;
        first = false;
    }
    return out;
}

}  // namespace tovani::testing
