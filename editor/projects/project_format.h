#pragma once
// What the readers and the writer of project texts share: the limits of the
// format, the error that names a fault in the user's words, and what a read
// gives back. No Qt.

#include <string>

#include "editor/core/brick_store.h"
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

// Deepest JSON nesting of a project text. Every brick level takes three JSON
// levels (node, "slots", the slot's array); a little headroom lets the brick
// count give the precise refusal.
inline constexpr int MAX_JSON_DEPTH = 3 * MAX_BRICK_DEPTH + 4;

// What a reader does with a type the catalogue lacks: refuses the text (a
// project), or keeps such a brick with the properties and slots of its node
// (left work whose extension is not loaded: the page shows it as a brick of
// an unknown type, and loading the extension makes it an ordinary one).
enum class UnknownTypes { Refuse, Keep };

// The bricks a read made, in a batch of the storage they are for, and the
// top of their subtree. The storage takes them in with `adopt`.
struct ReadBricks {
    BrickStore::Batch batch;
    BrickId root;
};

}  // namespace tovani
