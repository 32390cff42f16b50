#include "editor/extensions/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tovani {
namespace {

// A log line longer than this is handed on in pieces.
constexpr std::size_t kLongestLogLine = 4096;

}  // namespace

HostDeadline deadline_after(double seconds) {
    return host::monotonic_ms() + static_cast<std::int64_t>(std::ceil(seconds * 1000.0));
}

HostProcess::HostProcess(std::string program, std::vector<std::string> args)
    : program_(std::move(program)), args_(std::move(args)), log_sink_(write_host_log_line) {}

HostProcess::~HostProcess() {
    end();
    if (!private_dir_.empty()) ::rmdir(private_dir_.c_str());
}

std::optional<bool> HostProcess::start(HostDeadline deadline) {
    if (private_dir_.empty()) private_dir_ = make_private_dir();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    int child_end = ends[1];
    if (child_end == host::HOST_FD) {  // dup2 onto itself would keep close-on-exec
        child_end = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
        ::close(ends[1]);
    }
    int log[2];
    if (::pipe2(log, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(child_end);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing to read, and what it prints goes to the log, never to the
    // editor's own output (tovani-render writes the page there).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log[1], 1);
    posix_spawn_file_actions_adddup2(&actions, log[1], 2);
    posix_spawn_file_actions_adddup2(&actions, child_end, host::HOST_FD);
    const std::string home = private_dir_.empty() ? std::string("/") : private_dir_;
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const std::string& arg : args_) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // None of the editor's environment (tokens, addresses, paths): only what
    // Python needs to speak UTF-8, and an empty home of its own.
    std::vector<std::string> environment = {"PYTHONUTF8=1", "LANG=C.UTF-8", "HOME=" + home};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(child_end);
    ::close(log[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        ::close(log[0]);
        return std::nullopt;
    }
    log_reader_ = std::thread([this, fd = log[0]] { read_log(fd); });
    pid_ = pid;
    fd_ = ends[0];
    reader_ = host::FrameReader(fd_);
    std::string_view body;
    try {
        if (read(body, deadline) == host::ReadStatus::Frame) {
            host::Reader in(body);
            if (in.kind() == host::Kind::Ready) {
                const bool fenced = in.u8() != 0;
                in.end();
                return fenced;
            }
        }
    } catch (const host::ProtocolError&) {
    }
    end();
    return std::nullopt;
}

void HostProcess::end() {
    const pid_t pid = pid_.exchange(-1);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_ = host::FrameReader();
    // The host is gone, so its log ends.
    if (log_reader_.joinable()) log_reader_.join();
}

void HostProcess::kill() const {
    if (const pid_t pid = pid_.load(); pid > 0) ::kill(pid, SIGKILL);
}

bool HostProcess::send(const std::string& frame) { return host::write_frame(fd_, frame); }

std::string HostProcess::make_private_dir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return {};
    // Folders of editors that ended without removing theirs (a kill): they
    // are empty, as the host writes nowhere, and named after their editor.
    const std::string prefix = "tovani-extension-";
    for (const auto& entry : fs::directory_iterator(temp, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) ::rmdir(entry.path().c_str());
    }
    std::string pattern = (temp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

void HostProcess::read_log(int fd) {
    // A line longer than kLongestLogLine goes on in pieces, each cut
    // before a character rather than inside one.
    const auto hand_on = [this](std::string_view line) {
        std::lock_guard lock(log_);
        do {
            std::size_t cut = std::min(line.size(), kLongestLogLine);
            while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            if (cut == 0) cut = kLongestLogLine;
            if (log_sink_) log_sink_(line.substr(0, cut));
            line.remove_prefix(cut);
        } while (!line.empty());
    };
    std::string pending;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            hand_on(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
        // A line without end does not grow without bound.
        if (pending.size() >= kLongestLogLine) {
            hand_on(pending);
            pending.clear();
        }
    }
    if (!pending.empty()) hand_on(pending);
    ::close(fd);
}

void HostProcess::on_log(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(log_);
    log_sink_ = std::move(sink);
}

void write_host_log_line(std::string_view line) {
    std::string out = "[扩展] ";
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tovani
