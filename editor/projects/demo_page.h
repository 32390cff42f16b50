#pragma once
// The built-in sample page behind "✨ 示例": an animation defined on the page
// and applied to a heading, a user function, an input box, and a button that
// reads the input box.

#include <string>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"

namespace tovani {

// A new sample tree under a fresh `page` root. Every call builds new bricks.
// The window replaces its root with it (BrickTree::replace_root) and refreshes.
BrickPtr build_demo_tree(const Catalogue& catalogue);

// Attaches `brick` at the end of the root's slot `slot` and sets its back links.
void add_demo(Brick& root, BrickPtr brick, const std::string& slot);

}  // namespace tovani
