#include "editor/extension_host/sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace tovani::host {
namespace {

// Landlock's rights by the ABI version that brought them (the system's
// header may be older than the running kernel).
constexpr std::uint64_t kFsV1 = (1ull << 13) - 1;  // EXECUTE .. MAKE_SYM
constexpr std::uint64_t kFsRefer = 1ull << 13;      // ABI 2
constexpr std::uint64_t kFsTruncate = 1ull << 14;   // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ull << 15;   // ABI 5
constexpr std::uint64_t kNetBindTcp = 1ull << 0;    // ABI 4
constexpr std::uint64_t kNetConnectTcp = 1ull << 1;
constexpr std::uint64_t kScopeAbstractUnix = 1ull << 0;  // ABI 6
constexpr std::uint64_t kScopeSignal = 1ull << 1;
constexpr std::uint64_t kReadRights = (1ull << 0) | (1ull << 2) | (1ull << 3);  // EXECUTE, READ_FILE, READ_DIR

// The kernel's attribute as of ABI 6; older kernels are given its prefix.
struct RulesetAttr {
    std::uint64_t handled_access_fs;
    std::uint64_t handled_access_net;
    std::uint64_t scoped;
};

void set_limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

bool apply_landlock(const std::vector<std::string>& readable) {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return false;
    RulesetAttr attr{kFsV1, 0, 0};
    std::size_t size = sizeof(std::uint64_t);
    if (abi >= 2) attr.handled_access_fs |= kFsRefer;
    if (abi >= 3) attr.handled_access_fs |= kFsTruncate;
    if (abi >= 5) attr.handled_access_fs |= kFsIoctlDev;
    if (abi >= 4) {
        attr.handled_access_net = kNetBindTcp | kNetConnectTcp;
        size = 2 * sizeof(std::uint64_t);
    }
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnix | kScopeSignal;
        size = sizeof attr;
    }
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) return false;
    for (const std::string& path : readable) {
        const int dir = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (dir < 0) continue;
        landlock_path_beneath_attr rule{};
        rule.allowed_access = kReadRights;
        rule.parent_fd = dir;
        ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
        ::close(dir);
    }
    const bool fenced = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return fenced;
}

// The calls the host may make, found by tracing it (`strace -f`) while
// extensions ran: CPython, its C modules, threads, reading the files
// Landlock allows and the conversation with the editor. Everything else
// fails with EPERM. Calls that name a process or reach past the host are
// allowed only in the forms that stay inside it; those follow in
// allow_in_own_forms.
constexpr const char* kPlainCalls[] = {
    // files (Landlock decides which), pipes and waiting on them
    "read", "readv", "pread64", "write", "writev", "close", "lseek", "openat", "newfstatat", "fstat", "statx",
    "readlink", "readlinkat", "access", "faccessat", "faccessat2", "getdents64", "getcwd", "fstatfs", "statfs",
    "dup", "dup2", "dup3", "pipe", "pipe2", "eventfd2", "poll", "ppoll", "select", "pselect6", "epoll_create1",
    "epoll_ctl", "epoll_wait", "epoll_pwait",
    // memory
    "mmap", "munmap", "mprotect", "mremap", "brk", "madvise",
    // threads and time
    "futex", "set_robust_list", "rseq", "set_tid_address", "sched_yield", "nanosleep", "clock_nanosleep",
    "clock_gettime", "clock_getres", "gettimeofday", "time",
    // signals within the host
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack", "restart_syscall",
    // facts about itself and the machine
    "getpid", "getppid", "gettid", "getuid", "geteuid", "getgid", "getegid", "getgroups", "getresuid",
    "getresgid", "getrandom", "uname", "sysinfo", "getrusage", "times",
    "exit", "exit_group",
};

// What fcntl and ioctl may do: descriptor flags, duplicates, and the
// questions Python asks of its files (is it a terminal, its size).
constexpr unsigned long kFcntlCommands[] = {F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD, F_SETFD, F_GETFL, F_SETFL};
constexpr unsigned long kIoctlRequests[] = {TCGETS, TIOCGWINSZ, FIOCLEX, FIONCLEX, FIONBIO, FIONREAD};

// Flags a thread has and a new process or namespace would add.
constexpr scmp_datum_t kCloneChecked = CLONE_THREAD | CLONE_VFORK | CLONE_PARENT | CLONE_NEWNS | CLONE_NEWCGROUP |
                                       CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET |
                                       CLONE_PIDFD | CLONE_PTRACE | CLONE_UNTRACED;

class Filter {
public:
    Filter() : ctx_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {
        if (!ctx_) throw std::runtime_error("seccomp_init failed");
        // Threads that exist already are fenced too, and calls of another
        // architecture (int 0x80) are refused like any unlisted call.
        if (seccomp_attr_set(ctx_, SCMP_FLTATR_CTL_TSYNC, 1) != 0 ||
            seccomp_attr_set(ctx_, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(EPERM)) != 0)
            throw std::runtime_error("seccomp: attributes");
    }
    ~Filter() { seccomp_release(ctx_); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Allows `name` when every comparison holds.
    void allow(const char* name, std::initializer_list<scmp_arg_cmp> args = {}) { add(SCMP_ACT_ALLOW, name, args); }
    void refuse(const char* name, int error) { add(SCMP_ACT_ERRNO(error), name, {}); }
    void load() {
        if (seccomp_load(ctx_) != 0) throw std::runtime_error("seccomp_load failed");
    }

private:
    void add(std::uint32_t action, const char* name, std::initializer_list<scmp_arg_cmp> args) {
        const int nr = seccomp_syscall_resolve_name(name);
        if (nr == __NR_SCMP_ERROR) return;  // unknown to this libseccomp: stays refused
        if (seccomp_rule_add_array(ctx_, action, nr, static_cast<unsigned>(args.size()), args.begin()) != 0)
            throw std::runtime_error(std::string("seccomp: ") + name);
    }

    scmp_filter_ctx ctx_;
};

// Calls that are allowed only on the host itself, and only in forms that
// cannot reach the editor or another process. Each rule is one allowed form
// (the rules of a call add up); arguments are compared as the kernel reads
// them, so a pid with high bits set matches nothing.
void allow_in_own_forms(Filter& filter, int socket_fd) {
    const auto self = static_cast<scmp_datum_t>(::getpid());
    for (const scmp_datum_t pid : {scmp_datum_t{0}, self}) {
        // Its own limits may be read, never changed.
        filter.allow("prlimit64", {SCMP_A0(SCMP_CMP_EQ, pid), SCMP_A2(SCMP_CMP_EQ, 0)});
        filter.allow("sched_getaffinity", {SCMP_A0(SCMP_CMP_EQ, pid)});
        filter.allow("sched_setaffinity", {SCMP_A0(SCMP_CMP_EQ, pid)});
        filter.allow("getpriority", {SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS), SCMP_A1(SCMP_CMP_EQ, pid)});
        // Lower only: a nice value with the sign bit clear.
        filter.allow("setpriority", {SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS), SCMP_A1(SCMP_CMP_EQ, pid),
                                     SCMP_A2(SCMP_CMP_MASKED_EQ, 0x80000000u, 0)});
    }
    // Signals to its own threads; kill(0) or kill(-1) would reach others.
    filter.allow("kill", {SCMP_A0(SCMP_CMP_EQ, self)});
    filter.allow("tgkill", {SCMP_A0(SCMP_CMP_EQ, self)});
    // Threads only: a clone without CLONE_THREAD is a new process. clone3's
    // flags cannot be read, so glibc is told it is missing and uses clone.
    filter.allow("clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, kCloneChecked, CLONE_THREAD)});
    filter.refuse("clone3", ENOSYS);
    // Python names its threads.
    for (const scmp_datum_t option : {PR_SET_NAME, PR_GET_NAME}) filter.allow("prctl", {SCMP_A0(SCMP_CMP_EQ, option)});
    for (const unsigned long command : kFcntlCommands) filter.allow("fcntl", {SCMP_A1(SCMP_CMP_EQ, command)});
    for (const unsigned long request : kIoctlRequests) filter.allow("ioctl", {SCMP_A1(SCMP_CMP_EQ, request)});
    // The conversation with the editor, on the socket it was given.
    const auto socket = static_cast<scmp_datum_t>(socket_fd);
    filter.allow("sendto", {SCMP_A0(SCMP_CMP_EQ, socket)});
    filter.allow("recvfrom", {SCMP_A0(SCMP_CMP_EQ, socket)});
}

void apply_seccomp(int socket_fd) {
    Filter filter;
    for (const char* name : kPlainCalls) filter.allow(name);
    allow_in_own_forms(filter, socket_fd);
    filter.load();
}

}  // namespace

SandboxState enter_sandbox(const std::vector<std::string>& readable, int socket_fd, bool landlock) {
    set_limit(RLIMIT_CORE, 0);
    set_limit(RLIMIT_AS, HOST_ADDRESS_SPACE);
    // Pipes and their buffers are kernel memory outside the address space.
    set_limit(RLIMIT_NOFILE, HOST_OPEN_FILES);
    // Not dumpable: no core file, and no ptrace from processes of the same user.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throw std::runtime_error("no_new_privs failed");
    SandboxState state;
    state.files_fenced = landlock && apply_landlock(readable);
    apply_seccomp(socket_fd);
    return state;
}

}  // namespace tovani::host
