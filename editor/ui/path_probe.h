#pragma once
// Looks at a path off the interface thread, with a deadline. A mount that no
// longer answers (a network share whose server is gone, a stuck FUSE daemon)
// blocks every look at it, for ever; done here, such a look costs the
// interface thread only the deadline, and later looks under the same mount
// answer at once until the first one has come back.

#include <QString>

namespace tovani {

struct PathLook {
    bool answered = false;  // false: the look did not come back in time
    bool exists = false;
    bool directory = false;
    bool regular = false;   // an ordinary file (symbolic links followed)
    // On a file system of the kernel's own (/proc, /sys, /dev and the like),
    // whose files are no documents: reading one may block or never end.
    bool system_area = false;
};

inline constexpr int PATH_LOOK_WAIT_MS = 300;

PathLook look_at_path(const QString& path, int wait_ms = PATH_LOOK_WAIT_MS);

}  // namespace tovani
