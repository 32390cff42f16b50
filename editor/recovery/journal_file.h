#pragma once
// What a journal file holds: the tree in the project-file format and, when
// the work belongs to a project file, that file's path as one more member of
// the page's node, written last:
//
//   {
//     "btype": "page",
//     …
//     "slots": {…},
//     "project_file": "/home/小明/作品.brick"
//   }
//
// Readers of projects pass over members they do not know, so a journal still
// opens as a project, and journals of work without a file (and those of
// earlier editors) are plain project files. No Qt.

#include <string>

#include "editor/core/brick.h"

namespace tovani {

// The journal's text; `project_file` empty for work that has no file yet.
std::string journal_text(const Brick& root, const std::string& project_file);

// Writes it atomically (write_text_file_atomically), refusing what could not
// be read again. Throws TovaniError naming the path.
void write_journal_file(const std::string& path, const Brick& root, const std::string& project_file);

// The project file that the journal at `path` remembers; empty when it names
// none or cannot be read (the tree itself is read as a project).
std::string remembered_project_file(const std::string& path);

}  // namespace tovani
