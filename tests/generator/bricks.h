#pragma once
// Small builders for generator tests: bricks with properties, children in
// slots, and expected texts written one line per argument.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "editor/core/catalogue.h"
#include "editor/generator/page_generator.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {

using BrickPtr = TestBrick;

// A run over a tree of the scratch storage.
inline std::string generate_page(const TestBrick& root, const Catalogue& catalogue) {
    return tovani::generate_page(scratch(), *root, catalogue);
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
