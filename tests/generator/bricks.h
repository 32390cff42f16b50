#pragma once
// Small builders for generator tests: bricks with properties, children in
// slots, and expected texts written one line per argument.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {

inline BrickPtr make(const Catalogue& catalogue, const std::string& btype,
                     std::initializer_list<std::pair<std::string, std::string>> props = {}) {
    BrickPtr brick = Brick::create(catalogue, btype);
    for (const auto& [key, value] : props) brick->props.set(key, value);
    return brick;
}

inline BrickPtr make(const std::string& btype,
                     std::initializer_list<std::pair<std::string, std::string>> props = {}) {
    return make(builtin_catalogue(), btype, props);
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
