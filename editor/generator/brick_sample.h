#pragma once
// The HTML that one block makes, for the window "这是什么？": the lines that
// a page holding just that brick has beyond an empty page (its element,
// its style rule, its script), without the page around them.

#include <string>
#include <string_view>

#include "editor/core/brick_props.h"

namespace tovani {

// The sample of a built-in type with `props` in place of its defaults (a
// card's values), or with its defaults; empty for a type that is not
// built in. The brick goes where a palette click on a fresh page puts it;
// a style dresses a box and an action runs in a button. The page itself is the whole empty page. Throws
// GenerationError as a page does.
std::string brick_sample_html(std::string_view btype, const BrickProps::Map* props = nullptr);

}  // namespace tovani
