#include "editor/projects/stale_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>

#include "editor/projects/file_descriptor.h"

namespace tovani {

namespace {

// A writer opens its file and takes the lock at once; this leaves it time.
constexpr std::time_t SETTLE_SECONDS = 2;

}  // namespace

void hold_temp_file(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

bool is_temp_file_name(const std::string& name) {
    const auto mark = name.rfind(".tmp-");
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return false;
    const std::string digits = name.substr(mark + 5);
    if (digits.empty()) return false;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void remove_stale_temp_files(const std::string& dir) {
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0) return;
    DIR* listing = ::fdopendir(::dup(dir_fd.get()));
    if (!listing) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!is_temp_file_name(name)) continue;
        Fd fd(::openat(dir_fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < SETTLE_SECONDS) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a writer is at work
        ::unlinkat(dir_fd.get(), name.c_str(), 0);
    }
    ::closedir(listing);
}

}  // namespace tovani
