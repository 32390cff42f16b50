#pragma once
// The temporary files of atomic writes (".NAME.tmp-NUMBER" beside NAME).
// A writer holds an exclusive flock on its temporary file while it writes,
// so a file nobody holds belongs to a write that was killed half-way; those
// are removed at the next write into the same folder, and at start for the
// editor's own folders. No Qt.

#include <string>

namespace tovani {

// Takes the writer's lock on an open temporary file; it lasts until the
// descriptor is closed (or the process ends, however it ends).
void hold_temp_file(int fd);

// Removes the temporary files of `dir` that no writer holds and that have
// not changed for a couple of seconds (a writer that has just created its
// file may not hold it yet). Failures are ignored: this only tidies up.
void remove_stale_temp_files(const std::string& dir);

// Whether `name` (a file name without folder) has the form of a temporary file.
bool is_temp_file_name(const std::string& name);

}  // namespace tovani
