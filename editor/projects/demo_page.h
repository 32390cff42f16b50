#pragma once
// The built-in sample page behind "✨ 示例": an animation defined on the page
// and applied to a heading, a user function, an input box, and a button that
// reads the input box.

#include <string>

#include "editor/core/brick_builder.h"
#include "editor/core/catalogue.h"

namespace tovani {

// A new sample tree under a fresh `page` root, made with `builder`: its root,
// without a parent. The window replaces its root with it.
template <class Bricks>
BrickId build_demo_tree(BrickBuilder<Bricks>& builder, const Catalogue& catalogue);

// The sample page as a project file's text.
std::string demo_project_text(const Catalogue& catalogue);

}  // namespace tovani
