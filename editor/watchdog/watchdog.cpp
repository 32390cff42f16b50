#include "editor/watchdog/watchdog.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>

#include <climits>

extern char** environ;

namespace tovani {

namespace {

constexpr char NOTICE_PROGRAM[] = "stall_notice";

std::atomic<bool> work_kept{false};

// Everything the watchdog needs when it fires, prepared while the editor is
// healthy: at firing time the interface thread may hold any lock (the heap's
// included), so the firing path allocates nothing.
struct NoticeLaunch {
    std::string path;
    posix_spawnattr_t attr{};
    posix_spawn_file_actions_t actions{};
    bool ready = false;

    NoticeLaunch() : path(stall_notice_path()) {
        if (path.empty() || posix_spawnattr_init(&attr) != 0)
            return;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            posix_spawnattr_destroy(&attr);
            return;
        }
        // Its own session, so the notice outlives the editor and its
        // terminal; default signal handling and an empty signal mask, so it
        // inherits none of the editor's.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // No standard streams or other descriptors of the editor: a pipe held
        // by the notice would keep whoever started the editor waiting.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
        ready = true;
    }

    NoticeLaunch(const NoticeLaunch&) = delete;
    NoticeLaunch& operator=(const NoticeLaunch&) = delete;

    // Starts the notice without waiting for it; a failure is ignored.
    void start() {
        if (!ready)
            return;
        char* const argv[] = {const_cast<char*>(path.c_str()),
                              work_kept.load() ? const_cast<char*>(NOTICE_WORK_KEPT_ARG) : nullptr, nullptr};
        pid_t pid;
        posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    }
};

[[noreturn]] void watch(const std::atomic<double>& heartbeat, NoticeLaunch& notice) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (heartbeat_is_stale(wall_clock_seconds(), heartbeat.load(std::memory_order_relaxed))) {
            notice.start();
            // The interface thread is stuck and may hold anything: leave at
            // once, without exit handlers, destructors or flushing.
            _exit(1);
        }
    }
}

}  // namespace

double wall_clock_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void set_unsaved_work_kept(bool kept) { work_kept.store(kept); }

bool heartbeat_is_stale(double now, double stamp) {
    return now - stamp > STALL_LIMIT_SECONDS;
}

std::string stall_notice_path() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    std::string exe(buffer, static_cast<size_t>(length));
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return exe.substr(0, slash + 1) + NOTICE_PROGRAM;
}

void start_watchdog(const std::atomic<double>& heartbeat) {
    // Never freed: the thread runs until the process ends.
    auto* notice = new NoticeLaunch;
    std::thread([&heartbeat, notice] { watch(heartbeat, *notice); }).detach();
}

}  // namespace tovani
