#pragma once
// Bricks on the system clipboard, both ways: a copied brick and its subtree
// travel in the project file's form, under the editor's own MIME type and as
// plain text, so another editor (or a text editor) can take them; a paste
// reads that form back into a brick the document places.

#include "editor/core/brick_store.h"

namespace tovani {

class Document;

inline constexpr const char* BRICK_MIME_TYPE = "application/x-tovani-brick";

// Puts `brick` and its subtree on the clipboard. False (and the clipboard
// as it was) when the brick cannot be written.
bool copy_brick(const BrickReader& bricks, const Brick& brick);
// Copies, then removes the brick as one undo step. Not the root.
void cut_brick(Document& doc, BrickId brick);
// Builds the clipboard's brick with the document's builder and hands it to
// the document, which places it next to the selection; anything else is
// refused with a notice.
void paste_brick(Document& doc);

}  // namespace tovani
