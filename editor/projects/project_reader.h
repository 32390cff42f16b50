#pragma once
// The quick reader of project texts: one pass over the bytes, straight into
// bricks, with no JSON value in between. It takes every text the editor
// writes and most hand-written ones. Anything else, every fault included,
// it declines (returns nothing) and leaves to the careful reader in
// careful_reader.h, which gives the user's message. So it must never accept
// a text the careful reader refuses, and must build the very same tree for
// every text it accepts.
//
// Bricks are read into a batch of the storage `bricks` makes them for, on
// any thread; the storage takes them in later.

#include <optional>
#include <string>
#include <string_view>

#include "editor/core/catalogue.h"
#include "editor/projects/project_format.h"

namespace tovani {

// The tree of `text`, or nothing when the careful reader has to look at it.
std::optional<ReadBricks> quick_read_project_text(const Catalogue& catalogue, std::string_view text,
                                                  const BrickStore::BatchMaker& bricks);
// The same for a copied brick: any known type may stand at the top.
std::optional<ReadBricks> quick_read_brick_text(const Catalogue& catalogue, std::string_view text,
                                                const BrickStore::BatchMaker& bricks);

// The same for a file, read in windows of a few dozen KiB: the text never
// sits in memory as a whole. Nothing as well when the file cannot be opened
// or read; the careful reader then reports why. A file of 4 MB or more is
// read by two threads.
std::optional<ReadBricks> quick_read_project_file(const Catalogue& catalogue, const std::string& path,
                                                  const BrickStore::BatchMaker& bricks);

}  // namespace tovani
