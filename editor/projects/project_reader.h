#pragma once
// The quick reader of project texts: one pass over the bytes, straight into
// bricks, with no JSON value in between. It takes every text the editor
// writes and most hand-written ones. Anything else, every fault included,
// it declines (returns nullptr) and leaves to the careful reader in
// careful_reader.h, which gives the user's message. So it must never accept
// a text the careful reader refuses, and must build the very same tree for
// every text it accepts.

#include <string>
#include <string_view>

#include "editor/core/brick.h"
#include "editor/projects/project_file.h"

namespace tovani {

// Deepest JSON nesting of a project text. Every brick level takes three JSON
// levels (node, "slots", the slot's array); a little headroom lets the brick
// count give the precise refusal.
inline constexpr int MAX_JSON_DEPTH = 3 * MAX_BRICK_DEPTH + 4;

// The tree of `text`, or nullptr when the careful reader has to look at it.
BrickPtr quick_read_project_text(const Catalogue& catalogue, std::string_view text);
// The same for a copied brick: any known type may stand at the top.
BrickPtr quick_read_brick_text(const Catalogue& catalogue, std::string_view text);

// The same for a file, read in windows of a few hundred KiB: the text never
// sits in memory as a whole. nullptr as well when the file cannot be opened
// or read; the careful reader then reports why.
BrickPtr quick_read_project_file(const Catalogue& catalogue, const std::string& path);

}  // namespace tovani
