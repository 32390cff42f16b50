#pragma once
// The temporary files of the editor's atomic writes. A write of "作品.brick"
// goes first to ".作品.brick.tovani-save-PID-RANDOM" beside it: the mark says
// that Tovani made it, the name for which file, PID which process. The
// writer holds an exclusive flock on it from its creation to its rename, so
// such a file that nobody holds belongs to a write that was killed half-way.
// Those are removed at the next write of the same file, and at start in the
// editor's own folders; nothing else is ever touched (other programs' files,
// the temporary files of other projects, another user's files, links,
// folders). No Qt.

#include <string>
#include <sys/types.h>

namespace tovani {

// The name of a temporary file for the file named `target_name` (no folder).
// A long name is cut (at a character's boundary) so that the whole fits the
// file system's 255 bytes; every write of the same file cuts it the same way.
std::string temp_file_name(const std::string& target_name, pid_t pid, unsigned long long random);

// Whether `name` is the temporary file of a write of `target_name`; with an
// empty `target_name`, of a write of any file.
bool is_temp_file_of(const std::string& name, const std::string& target_name);

// Takes the writer's lock on an open temporary file, without waiting; it
// lasts until every descriptor of that open file is closed (or the process
// ends, however it ends). False when another process holds it.
bool hold_temp_file(int fd);

// Removes the temporary files of writes of `target_name` in `dir` that no
// writer holds and that have not changed for a couple of seconds (a writer
// that has just created its file may not hold it yet). Only regular files of
// this user that have no other name are removed. Failures are ignored: this
// only tidies up.
void remove_stale_temp_files(const std::string& dir, const std::string& target_name);

// The same for the temporary files of every file in `dir`: for the editor's
// own folders (the recovery folder), where each file is the editor's.
void remove_all_stale_temp_files(const std::string& dir);

}  // namespace tovani
