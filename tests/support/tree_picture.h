#pragma once
// Whole-tree comparison for tests: types, property maps and slot
// maps in order, and parent links that match the nesting.

#include <string>

#include "editor/core/brick_store.h"

namespace tovani::testing {

inline std::string picture(const BrickReader& bricks, const Brick& b) {
    std::string out = b.btype + "{";
    for (const auto& [key, value] : b.props) out += key + "=" + value + ";";
    for (const auto& [name, children] : b.slots) {
        out += name + "[";
        for (BrickId child : children) out += picture(bricks, bricks.at(child)) + ",";
        out += "]";
    }
    return out + "}";
}

// Empty when every child points back at its parent and slot, else the first fault.
inline std::string broken_links(const BrickReader& bricks, const Brick& b) {
    for (const auto& [name, children] : b.slots)
        for (BrickId id : children) {
            const Brick& child = bricks.at(id);
            if (child.parent != b.id || bricks.parent_slot_name(child) != name.str())
                return child.btype + " in " + b.btype + "." + name;
            if (auto fault = broken_links(bricks, child); !fault.empty()) return fault;
        }
    return {};
}

}  // namespace tovani::testing
