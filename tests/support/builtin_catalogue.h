#pragma once
// The catalogue of the built-in types, for tests that add no types of their
// own; those build a Catalogue of their own. Header only.

#include "editor/core/catalogue.h"

namespace tovani::testing {

inline const Catalogue& builtin_catalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

// Takes out every type that is not built in (what a test added).
inline void remove_added_types(Catalogue& catalogue) {
    for (const std::string& btype : catalogue.blocks().keys())
        if (!find_builtin_block(btype)) catalogue.remove_type(btype);
}

}  // namespace tovani::testing
