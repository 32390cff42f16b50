#pragma once
// The name of a journal file says which editor writes it:
// "journal-PID-START-MS-N.brick", with the editor's process id, the start of
// that process (clock ticks after boot, as /proc/PID/stat gives it), the time
// the name was taken (milliseconds since 1970) and a counter. Editors before
// this one wrote "journal-PID-MS-N.brick".
//
// The lock file beside a journal says it too, but a folder that took no lock
// file (a full disk at the start) or a lock file removed by hand leaves the
// name as the only witness. A process id alone is no witness: ids are used
// again, so the start of the process must match as well. No Qt.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tovani {

struct ProcessStart {
    pid_t pid = 0;
    unsigned long long start_ticks = 0;
};

// This process, with its start.
ProcessStart this_process();

// When process `pid` started, in clock ticks after boot; nothing when there is
// no such process or /proc does not show it.
std::optional<unsigned long long> process_start_ticks(pid_t pid);

// "journal-PID-START-MS-N" followed by `suffix`.
std::string journal_file_name(const ProcessStart& writer, long long ms, int counter, const std::string& suffix);

enum class JournalWriter {
    Running,  // the editor that the name names still runs
    Gone,     // it has ended (its process id may belong to another program now)
    Unnamed,  // the name names no editor (a file named by hand, a test's)
};

// Whether the editor named in a journal's file name (without folder) still
// runs. A process that cannot be looked at but exists counts as running.
JournalWriter journal_writer(const std::string& file_name);

}  // namespace tovani
