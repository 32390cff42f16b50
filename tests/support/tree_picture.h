#pragma once
// Whole-tree comparison for tests: types, property maps and slot
// maps in order, and back links that match the nesting.

#include <string>

#include "editor/core/brick.h"

namespace tovani::testing {

inline std::string picture(const Brick& b) {
    std::string out = b.btype + "{";
    for (const auto& [key, value] : b.props) out += key + "=" + value + ";";
    for (const auto& [name, children] : b.slots) {
        out += name + "[";
        for (const auto& child : children) out += picture(*child) + ",";
        out += "]";
    }
    return out + "}";
}

// Empty when every child points back at its parent and slot, else the first fault.
inline std::string broken_links(const Brick& b) {
    for (const auto& [name, children] : b.slots)
        for (const auto& child : children) {
            if (child->parent != &b || child->parent_slot != name) return child->btype + " in " + b.btype + "." + name;
            if (auto fault = broken_links(*child); !fault.empty()) return fault;
        }
    return {};
}

}  // namespace tovani::testing
