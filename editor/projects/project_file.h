#pragma once
// The project file (".brick"): the brick tree as JSON, one node per brick
// with the members "btype", "props" and "slots" in this order, then the
// marks of its card when they are set: "collapsed": true, "comment": the
// note, "disabled": true. A mark that is not set is not written.
//
// Reading is strict about structure and builds a fresh tree, so a refused
// file never touches the caller's tree. Files, journals and copied bricks are
// read in one pass straight into bricks (project_reader.h); the texts that
// reader declines, every faulty one among them, go through the careful
// reader (careful_reader.h), which gives the message.
// Choices the format leaves open:
// - A node that lacks declared properties gets them from the catalogue
//   defaults, appended after the file's own properties in declaration order
//   (a file written by the editor always has them all, in declaration order).
//   Properties the catalogue does not declare are kept, in file order.
// - Property values that are JSON numbers or booleans become their JSON text
//   (30 -> "30", 1.5 -> "1.5", true -> "true"); null, arrays and objects are
//   refused. The next save writes them as strings.
// - The root must be a `page`; nesting deeper than MAX_BRICK_DEPTH bricks is
//   refused before anything deep is built.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/projects/project_format.h"

namespace tovani {

// The file's text: two-blank indentation, non-ASCII written raw, no line
// break at the end. Throws TovaniError when a value is not valid UTF-8.
// `written`, when given, counts the bricks written so far (for another
// thread's progress line).
std::string project_text(const BrickReader& bricks, const Brick& root, std::atomic<std::size_t>* written = nullptr);

// The tree of a project text, with every check of the format (UTF-8 without
// byte-order mark, JSON, nesting depth, node structure, known types, a page
// at the root), in a batch of the storage `bricks` makes them for. Throws
// ProjectError.
ReadBricks parse_project_text(const Catalogue& catalogue, std::string_view text, const BrickStore::BatchMaker& bricks);

// One brick and its subtree from a text in the same form (a copied brick):
// the checks of parse_project_text with the same messages, but any known
// type may stand at the top. Throws ProjectError.
ReadBricks parse_brick_text(const Catalogue& catalogue, std::string_view text, const BrickStore::BatchMaker& bricks);

// File forms of project_text and parse_project_text. Reading throws ProjectError (a missing or
// unreadable file included); writing is atomic and throws TovaniError naming
// the path, leaving an existing file as it was.
ReadBricks read_project_file(const Catalogue& catalogue, const std::string& path, const BrickStore::BatchMaker& bricks,
                             UnknownTypes unknown = UnknownTypes::Refuse);
void write_project_file(const std::string& path, const BrickReader& bricks, const Brick& root,
                        std::atomic<std::size_t>* written = nullptr);
// Writes a text in the project form (a project's, a journal's) atomically,
// refusing one too large to be read again.
void write_project_text(const std::string& path, const std::string& text);

}  // namespace tovani
