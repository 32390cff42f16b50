#include "editor/projects/stale_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string_view>

#include "editor/projects/file_descriptor.h"

namespace tovani {

namespace {

// A writer creates its file and takes the lock at once; this leaves it time.
constexpr std::time_t SETTLE_SECONDS = 2;

constexpr std::string_view MARK = ".tovani-save-";
// The longest name a Linux file system takes, and room for the mark's tail:
// "-", a pid of up to ten digits, "-" and sixteen hexadecimal digits.
constexpr std::size_t NAME_MAX_BYTES = 255;
constexpr std::size_t TAIL_BYTES = 1 + 10 + 1 + 16;
constexpr std::size_t MAX_KEPT_NAME_BYTES = NAME_MAX_BYTES - 1 - MARK.size() - TAIL_BYTES;

// The target's name as the temporary name carries it: whole, or cut before a
// character that would not fit.
std::string_view kept_name(std::string_view target_name) {
    if (target_name.size() <= MAX_KEPT_NAME_BYTES) return target_name;
    std::size_t cut = MAX_KEPT_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(target_name[cut]) & 0xC0) == 0x80) --cut;
    return target_name.substr(0, cut);
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

template <class Class>
bool all_of_class(std::string_view text, Class is_class) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!is_class(c)) return false;
    return true;
}

// "PID-RANDOM" after the mark.
bool is_mark_tail(std::string_view tail) {
    const auto dash = tail.find('-');
    if (dash == std::string_view::npos) return false;
    return all_of_class(tail.substr(0, dash), is_digit) && all_of_class(tail.substr(dash + 1), is_lower_hex);
}

// Removes `name` from the folder when it is a stale temporary file: a regular
// file of this user with no other name, not changed lately and held by no writer. It is looked at
// through a descriptor opened without following a link, and removed only if
// the name still leads to that same file once its lock is taken.
void remove_if_stale(int dir_fd, const char* name, std::time_t now) {
    Fd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_uid != ::geteuid()) return;               // another user's
    if (st.st_nlink != 1) return;                       // a name of a file that lives elsewhere too
    if (now - st.st_mtime < SETTLE_SECONDS) return;      // its writer may be about to lock it
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // a writer is at work
    struct stat now_named {};
    if (::fstatat(dir_fd, name, &now_named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (now_named.st_dev != st.st_dev || now_named.st_ino != st.st_ino) return;
    ::unlinkat(dir_fd, name, 0);
}

void remove_stale(const std::string& dir, const std::string& target_name) {
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0) return;
    DIR* listing = ::fdopendir(::dup(dir_fd.get()));
    if (!listing) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        // A folder or a link named like one is no file of a write.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        if (is_temp_file_of(entry->d_name, target_name)) remove_if_stale(dir_fd.get(), entry->d_name, now);
    }
    ::closedir(listing);
}

}  // namespace

std::string temp_file_name(const std::string& target_name, pid_t pid, unsigned long long random) {
    char tail[TAIL_BYTES + 1];
    std::snprintf(tail, sizeof tail, "%d-%016llx", static_cast<int>(pid), random);
    std::string name = ".";
    name += kept_name(target_name);
    name += MARK;
    name += tail;
    return name;
}

bool is_temp_file_of(const std::string& name, const std::string& target_name) {
    const std::string_view text = name;
    if (!target_name.empty()) {
        const std::string_view kept = kept_name(target_name);
        if (text.size() < 1 + kept.size() + MARK.size() || text[0] != '.' || text.substr(1, kept.size()) != kept ||
            text.substr(1 + kept.size(), MARK.size()) != MARK)
            return false;
        return is_mark_tail(text.substr(1 + kept.size() + MARK.size()));
    }
    const auto mark = text.rfind(MARK);
    if (mark == std::string_view::npos || mark < 2 || text[0] != '.') return false;
    return is_mark_tail(text.substr(mark + MARK.size()));
}

bool hold_temp_file(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

void remove_stale_temp_files(const std::string& dir, const std::string& target_name) {
    if (!target_name.empty()) remove_stale(dir, target_name);
}

void remove_all_stale_temp_files(const std::string& dir) { remove_stale(dir, std::string()); }

}  // namespace tovani
