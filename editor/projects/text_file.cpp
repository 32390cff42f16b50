#include "editor/projects/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "editor/core/errors.h"
#include "editor/projects/file_descriptor.h"
#include "editor/projects/stale_temp_files.h"

namespace tovani {
namespace {

// The C library's texts are English; the user reads Chinese.
std::string reason_of(int err) {
    switch (err) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES:
    case EPERM: return "没有权限";
    case EISDIR: return "这是一个文件夹";
    case ENOTDIR: return "路径中有一段不是文件夹";
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出磁盘配额";
    case EROFS: return "磁盘是只读的";
    case ENAMETOOLONG: return "路径太长";
    case ELOOP: return "符号链接层数太多";
    case EIO: return "读写磁盘出错";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EFBIG: return "文件太大";
    case EBUSY: return "文件正被占用";
    case EXDEV: return "不能跨磁盘改名";
    default: return "系统错误 " + std::to_string(err);
    }
}

[[noreturn]] void fail_read(const std::string& path, int err) {
    throw TovaniError("打不开文件：" + path + "（" + reason_of(err) + "）");
}

[[noreturn]] void fail_write(const std::string& path, int err) {
    throw TovaniError("写不了文件：" + path + "（" + reason_of(err) + "）");
}

// Where the bytes really go: a symbolic link is replaced at its destination,
// as editors usually do, rather than turned into a plain file.
std::string write_target(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int write_all(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Puts the finished temporary file in the target's place. Renaming over a
// file makes ext4 start writing the new one out at once (its guard for files
// replaced without a flush), which took longer than the write itself; a
// write that waits for no disk swaps the two names instead and removes the
// old file. Should that removal fail, the old file is a stale temporary
// file that the next write removes.
int put_in_place(const std::string& temp, const std::string& target, bool swap) {
    if (swap && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return ::rename(temp.c_str(), target.c_str()) != 0 ? errno : 0;
}

// Checked before opening: opening a pipe waits for a writer, and reading a
// device or a huge file by mistake would hold the interface until the
// watchdog ends the editor.
void check_readable_kind(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) fail_read(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw TovaniError("打不开文件：" + path + "（不是普通文件）");
    if (static_cast<std::uintmax_t>(st.st_size) > MAX_TEXT_FILE_BYTES)
        throw TovaniError("打不开文件：" + path + "（文件太大，超过 " + std::to_string(MAX_TEXT_FILE_BYTES >> 20) + " MB）");
}

}  // namespace

std::string read_text_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) fail_read(path, errno);
    check_readable_kind(path, st);
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) fail_read(path, errno);
    // The path may have changed between the two looks.
    if (::fstat(fd.get(), &st) != 0) fail_read(path, errno);
    check_readable_kind(path, st);

    std::string text;
    if (S_ISREG(st.st_mode)) text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_read(path, errno);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

void write_text_file_atomically(const std::string& path, const std::string& text, ToDisk to_disk) {
    if (path.empty()) fail_write(path, ENOENT);
    const std::string target = write_target(path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) fail_write(path, EISDIR);

    // A hidden sibling named after the target with the editor's own mark:
    // same folder, so the rename stays on one disk.
    const std::string dir = directory_of(target);
    const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    remove_stale_temp_files(dir, base);
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    std::string temp;
    int fd_raw = -1;
    for (int attempt = 0; attempt < 100 && fd_raw < 0; ++attempt) {
        temp = (dir == "/" ? "" : dir) + "/" + temp_file_name(base, ::getpid(), random());
        // O_EXCL creates a new file and follows no link that stands in its way.
        fd_raw = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_raw < 0 && errno != EEXIST) fail_write(path, errno);
        if (fd_raw >= 0 && !hold_temp_file(fd_raw)) {
            // Taken for a killed write's file by a tidying editor, which removes it: another name.
            ::close(fd_raw);
            fd_raw = -1;
        }
    }
    if (fd_raw < 0) fail_write(path, EEXIST);
    Fd fd(fd_raw);
    // The lock belongs to the open file, not to one descriptor: this copy
    // keeps it until the file has its final name, after the checked close.
    Fd holder(::dup(fd.get()));

    int err = holder.get() < 0 ? errno : 0;
    if (!err) err = write_all(fd.get(), text);
    if (!err && exists) ::fchmod(fd.get(), old.st_mode & 07777);  // keep the old file's permissions
    if (!err && to_disk == ToDisk::Now && ::fsync(fd.get()) != 0) err = errno;
    if (!err) err = fd.close_checked();
    if (!err) err = put_in_place(temp, target, to_disk == ToDisk::Later && exists && S_ISREG(old.st_mode));
    if (err) {
        ::unlink(temp.c_str());
        fail_write(path, err);
    }
    if (to_disk == ToDisk::Later) return;
    // Make the rename itself durable; a failure here loses nothing already written.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
}

}  // namespace tovani
