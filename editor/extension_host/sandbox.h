#pragma once
// The fence around extension code, put up in the host once the interpreter
// has started and before any extension runs. No Python.
//
//   - no core files, at most 1 GiB of address space, at most 256 open files;
//   - no_new_privs, so that not even root can lift what follows;
//   - Landlock: reading only below `readable` (the Python installation and
//     the system's libraries), writing nowhere, no TCP connect or bind, no
//     signals out of the host, where the kernel's Landlock version has them;
//   - seccomp, by allowlist: only the calls CPython and its modules need
//     (files, memory, threads, time, signals to itself), the given socket
//     for the editor, and calls that name a process only on the host itself
//     (its limits read-only, its own affinity and priority, signals to its
//     own threads). No new sockets, no exec, no new process, no SysV IPC.

#include <string>
#include <vector>

namespace tovani::host {

// The address space an extension host may use.
inline constexpr unsigned long long HOST_ADDRESS_SPACE = 1ull << 30;
// The files, pipes and sockets it may hold open at once.
inline constexpr unsigned long long HOST_OPEN_FILES = 256;

struct SandboxState {
    bool files_fenced = false;  // Landlock is in force
};

// Throws std::runtime_error when a part that must hold cannot be put up
// (the limits, no_new_privs, seccomp); a kernel without Landlock is not a
// failure.
// `landlock` false leaves file access unfenced (as on a kernel without it).
// `socket_fd` is the editor's socket, the only one the host may use.
SandboxState enter_sandbox(const std::vector<std::string>& readable, int socket_fd, bool landlock = true);

}  // namespace tovani::host
