#pragma once
// A readable one-line picture of a subtree, for comparing whole trees.

#include <string>

#include "editor/core/brick.h"

namespace tovani::testing {

inline std::string dump(const Brick& b) {
    std::string out = b.btype + "{";
    for (const auto& [key, value] : b.props) out += key + "=" + value + ";";
    for (const auto& [name, children] : b.slots) {
        out += name + "[";
        for (const auto& child : children) out += dump(*child) + ",";
        out += "]";
    }
    return out + "}";
}

}  // namespace tovani::testing
