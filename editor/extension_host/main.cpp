// tovani-extension-host: runs the editor's Python extensions in a process of
// their own, fenced in, and answers the editor over the socket it was given
// (file descriptor 3). The editor starts it; it is not meant to be started by
// hand.
//
//   tovani-extension-host [--no-landlock]
//
// --no-landlock leaves file access unfenced, as on a kernel without Landlock
// (for the tests of that case); seccomp and the limits stay.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/embed.h>

#include "editor/extension_host/host_server.h"
#include "editor/extension_host/protocol.h"
#include "editor/extension_host/python_runtime.h"
#include "editor/extension_host/sandbox.h"

namespace {

// What the fence lets extension code read: the interpreter's own folders
// (its library, lib-dynload, site-packages) and the system's libraries that
// their modules load; nothing in a home folder or elsewhere.
std::vector<std::string> readable_paths() {
    namespace py = pybind11;
    std::vector<std::string> paths = {"/usr/lib/x86_64-linux-gnu", "/usr/lib64"};
    tovani::python::PythonLock gil;
    for (py::handle entry : py::module_::import("sys").attr("path")) {
        if (!PyUnicode_Check(entry.ptr())) continue;
        const std::string path = py::str(entry);
        if (path.starts_with("/usr/")) paths.push_back(path);
    }
    return paths;
}

// Ends the host with the editor, whatever way the editor ends, even while a
// hook keeps the main thread. (PR_SET_PDEATHSIG would follow the editor's
// thread that started the host, which may be a short-lived worker.) Started
// inside the fence, like every thread of the host.
void follow_the_editor(pid_t editor) {
    std::thread([editor] {
        for (;;) {
            if (::getppid() != editor) ::_exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t editor = ::getppid();
    // Nothing but its standard streams (no input; output to the log) and
    // the socket.
    ::close_range(tovani::host::HOST_FD + 1, ~0u, 0);
    const bool landlock = !(argc > 1 && std::string(argv[1]) == "--no-landlock");
    int status = 0;
    try {
        tovani::python::ensure_started();
        const tovani::host::SandboxState state =
            tovani::host::enter_sandbox(readable_paths(), tovani::host::HOST_FD, landlock);
        follow_the_editor(editor);
        tovani::python::HostServer server(tovani::host::HOST_FD);
        status = server.serve(state.files_fenced);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovani-extension-host: %s\n", e.what());
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The interpreter is never shut down: threads of extensions may still run.
    ::_exit(status);
}
