#pragma once
// The project file (".brick"): the brick tree as JSON, one node per brick
// with the members "btype", "props" and "slots" in this order.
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

#include <optional>
#include <string>
#include <string_view>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {

// A project text or file that cannot be read; the message says why, in the
// user's words. The window shows it after "读不了这个工程文件：".
class ProjectError : public TovaniError {
public:
    // Form: the text is not a project (no JSON, no node, a BOM, not UTF-8).
    // Content: it is one, but holds what cannot be read (a type the
    // catalogue lacks, a nesting too deep), which is worth naming.
    enum class Cause { Form, Content };
    explicit ProjectError(const std::string& what, Cause cause = Cause::Form) : TovaniError(what), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// Deepest nesting of bricks that a project may have (the root is level 1).
inline constexpr int MAX_BRICK_DEPTH = 200;

// The file's text: two-blank indentation, non-ASCII written raw, no line
// break at the end. Throws TovaniError when a value is not valid UTF-8.
std::string project_text(const Brick& root);

// The tree of a project text, with every check of the format (UTF-8 without
// byte-order mark, JSON, nesting depth, node structure, known types, a page
// at the root). Throws ProjectError.
BrickPtr parse_project_text(const Catalogue& catalogue, std::string_view text);

// One brick and its subtree from a text in the same form (a copied brick):
// the checks of parse_project_text with the same messages, but any known
// type may stand at the top. Throws ProjectError.
BrickPtr parse_brick_text(const Catalogue& catalogue, std::string_view text);

// What a reader does with a type the catalogue lacks: refuses the text (a
// project), or keeps such a brick with the properties and slots of its node
// (left work whose extension is not loaded: the page shows it as a brick of
// an unknown type, and loading the extension makes it an ordinary one).
enum class UnknownTypes { Refuse, Keep };

// File forms of project_text and parse_project_text. Reading throws ProjectError (a missing or
// unreadable file included); writing is atomic and throws TovaniError naming
// the path, leaving an existing file as it was.
BrickPtr read_project_file(const Catalogue& catalogue, const std::string& path,
                           UnknownTypes unknown = UnknownTypes::Refuse);
void write_project_file(const std::string& path, const Brick& root);
// Writes a text in the project form (a project's, a journal's) atomically,
// refusing one too large to be read again.
void write_project_text(const std::string& path, const std::string& text);

}  // namespace tovani
