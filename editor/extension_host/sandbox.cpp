#include "editor/extension_host/sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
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

void deny(scmp_filter_ctx ctx, const char* name, int error = EPERM) {
    const int nr = seccomp_syscall_resolve_name(name);
    if (nr == __NR_SCMP_ERROR) return;  // unknown to this libseccomp: nothing to deny
    if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(error), nr, 0) != 0) throw std::runtime_error(std::string("seccomp: ") + name);
}

void apply_seccomp() {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) throw std::runtime_error("seccomp_init failed");
    try {
        for (const char* name : {"socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
                                 "execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv",
                                 "process_vm_writev", "mount", "umount2", "pivot_root", "chroot", "unshare", "setns",
                                 "open_tree", "move_mount", "fsopen", "fsconfig", "fsmount", "fspick",
                                 "mount_setattr", "kexec_load", "kexec_file_load", "init_module", "finit_module",
                                 "delete_module", "bpf", "perf_event_open", "userfaultfd", "io_uring_setup",
                                 "io_uring_enter", "io_uring_register", "tkill"})
            deny(ctx, name);
        // glibc falls back to clone, whose flags can be checked.
        deny(ctx, "clone3", ENOSYS);
        // Threads only: a clone without CLONE_THREAD would be a new process.
        if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) != 0)
            throw std::runtime_error("seccomp: clone");
        // Signals for the host's own threads only.
        const auto self = static_cast<scmp_datum_t>(::getpid());
        if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_NE, self)) != 0 ||
            seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_NE, self)) != 0)
            throw std::runtime_error("seccomp: kill");
        if (seccomp_load(ctx) != 0) throw std::runtime_error("seccomp_load failed");
    } catch (...) {
        seccomp_release(ctx);
        throw;
    }
    seccomp_release(ctx);
}

}  // namespace

SandboxState enter_sandbox(const std::vector<std::string>& readable, bool landlock) {
    set_limit(RLIMIT_CORE, 0);
    set_limit(RLIMIT_AS, HOST_ADDRESS_SPACE);
    // Not dumpable: no core file, and no ptrace from processes of the same user.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throw std::runtime_error("no_new_privs failed");
    SandboxState state;
    state.files_fenced = landlock && apply_landlock(readable);
    apply_seccomp();
    return state;
}

}  // namespace tovani::host
