#include "editor/ui/path_probe.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/statfs.h>

#include <QDir>
#include <QFile>

namespace tovani {
namespace {

struct Look {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    PathLook result;
};

// A look that has not come back, and the mount it is stuck in.
struct SilentMount {
    std::string mount_point;
    std::shared_ptr<Look> look;
};

std::mutex silent_mutex;
std::vector<SilentMount> silent_mounts;

bool is_system_file_system(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x01021994:  // tmpfs, which devtmpfs reports too: only its /dev is the kernel's
    case 0x1cd1:      // devpts
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0xcafe4a11:  // bpf
    case 0x62656570:  // configfs
    case 0xde5e81e4:  // efivarfs
    case 0x65735543:  // fusectl
    case 0x6165676c:  // pstore
        return true;
    default:
        return false;
    }
}

bool under(const std::string& path, const std::string& dir) {
    if (dir == "/") return true;
    return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

// Undoes the octal escapes of /proc/self/mountinfo ("\040" for a blank).
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool escape = field[i] == '\\' && i + 3 < field.size() &&
                            std::isdigit(static_cast<unsigned char>(field[i + 1]));
        if (escape) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mount point holding `path`, by name; the path itself when the table is unreadable.
std::string mount_point_of(const std::string& path) {
    // The calling thread's view: a thread may have a mount namespace of its own.
    std::ifstream table("/proc/thread-self/mountinfo");
    std::string line, best;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        point = unescape_mount_field(point);
        if (under(path, point) && point.size() > best.size()) best = point;
    }
    return best.empty() ? path : best;
}

// Runs on the helper thread: the system calls that may block for ever.
PathLook look_now(const std::string& path) {
    PathLook look;
    look.answered = true;
    struct stat info {};
    std::string area = path;
    if (::stat(path.c_str(), &info) == 0) {
        look.exists = true;
        look.directory = S_ISDIR(info.st_mode);
        look.regular = S_ISREG(info.st_mode);
    } else {
        // Not there (yet): the folder it would go into tells the area.
        const auto slash = path.rfind('/');
        area = slash == 0 ? "/" : path.substr(0, slash);
    }
    struct statfs fs {};
    // tmpfs is a system area only where the kernel serves devices from it.
    if (::statfs(area.c_str(), &fs) == 0)
        look.system_area = is_system_file_system(fs.f_type) && (fs.f_type != 0x01021994 || under(area, "/dev"));
    return look;
}

}  // namespace

PathLook look_at_path(const QString& path, int wait_ms) {
    const std::string native = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path))).toStdString();
    {
        std::lock_guard lock(silent_mutex);
        std::erase_if(silent_mounts, [](const SilentMount& m) {
            std::lock_guard look_lock(m.look->mutex);
            return m.look->done;
        });
        for (const SilentMount& m : silent_mounts)
            if (under(native, m.mount_point)) return {};
    }
    auto look = std::make_shared<Look>();
    // Detached: a look stuck in a dead mount must not hold anyone up; it
    // ends whenever the mount answers, or with the process.
    std::thread([look, native] {
        PathLook result = look_now(native);
        std::lock_guard lock(look->mutex);
        look->result = result;
        look->done = true;
        look->done_changed.notify_all();
    }).detach();
    std::unique_lock lock(look->mutex);
    if (look->done_changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return look->done; }))
        return look->result;
    lock.unlock();
    std::lock_guard silent_lock(silent_mutex);
    silent_mounts.push_back({mount_point_of(native), look});
    return {};
}

}  // namespace tovani
