#pragma once
// Frozen copies of a tree, for reading it on another thread while the tree
// goes on changing.
//
// A frozen copy is a tree of bricks that nobody writes again. Each brick of
// the live tree keeps its frozen copy until it or something in its subtree
// changes; freezing again copies only the bricks on the paths of the changes
// and shares every unchanged subtree with the earlier copy. A frozen brick
// has no back links (it may sit in several copies at once), which the page
// generator does not need.

#include "editor/core/brick.h"

namespace tovani {

// The frozen copy of `live` and its subtree as they are now.
BrickPtr freeze(Brick& live);

// `changed` changed (a property, or the children of a slot): it and its
// ancestors lose their frozen copies. With `dropped` the copies go there
// instead of being released here: the copy of a brick with a long slot list
// is the last owner of that list, and freeing it in the middle of an edit
// costs milliseconds (a large free makes the allocator tidy up its small
// chunks).
void forget_frozen(Brick* changed, BrickList* dropped = nullptr);

}  // namespace tovani
