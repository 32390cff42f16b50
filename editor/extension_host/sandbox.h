#pragma once
// The fence around extension code, put up in the host once the interpreter
// has started and before any extension runs. No Python.
//
//   - no core files, at most 1 GiB of address space;
//   - no_new_privs, so that not even root can lift what follows;
//   - Landlock: reading only below `readable` (the Python installation and
//     the system's libraries), writing nowhere, no TCP connect or bind, no
//     signals out of the host, where the kernel's Landlock version has them;
//   - seccomp: no new sockets and no use of any but the given one, no
//     execve, no new processes (threads stay), no ptrace, no mounting.

#include <string>
#include <vector>

namespace tovani::host {

// The address space an extension host may use.
inline constexpr unsigned long long HOST_ADDRESS_SPACE = 1ull << 30;

struct SandboxState {
    bool files_fenced = false;  // Landlock is in force
};

// Throws std::runtime_error when a part that must hold cannot be put up
// (the limits, no_new_privs, seccomp); a kernel without Landlock is not a
// failure.
// `landlock` false leaves file access unfenced (as on a kernel without it).
SandboxState enter_sandbox(const std::vector<std::string>& readable, bool landlock = true);

}  // namespace tovani::host
