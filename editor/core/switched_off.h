#pragma once
// Switched-off bricks are left out of the page as if they were not there.
// Whoever makes the page reads a copy of the tree without them, so every
// part of a run (elements, styles, scripts, names, extension hooks and what
// they ask of the tree) sees the same tree, the one without them.

#include "editor/core/brick_store.h"

namespace tovani {

// A frozen copy of `bricks` in which no brick under `root` is switched off:
// each one is out of its parent's slot. Only the pages of those parents are
// copied, so a large page with a few switched-off bricks costs a few pages.
// Null when nothing under `root` is switched off (`root` itself stays).
FrozenPtr without_disabled(const BrickReader& bricks, BrickId root);

}  // namespace tovani
