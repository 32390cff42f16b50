#pragma once
// One running tovani-extension-host: starting it fenced in with an empty
// folder of its own, the frames to and from it, its log, and its end. It
// knows nothing of scripts or requests; HostLink decides when a host starts
// and ends. No Qt, no Python.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editor/extension_host/protocol.h"

namespace tovani {

// A moment by CLOCK_MONOTONIC, in ms.
using HostDeadline = std::int64_t;
HostDeadline deadline_after(double seconds);

class HostProcess {
public:
    HostProcess(std::string program, std::vector<std::string> args);
    // Ends the host and removes its folder.
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Starts a host and waits until `deadline` for it to say it is ready:
    // whether it fences file access, or nullopt when it could not start
    // (nothing runs then). Only while none runs.
    std::optional<bool> start(HostDeadline deadline);
    // Kills the host, waits for it and closes the connection.
    void end();
    // Kills the host without waiting for it; any thread. Whoever talks to
    // it then finds it gone.
    void kill() const;

    bool running() const { return pid_.load() > 0; }
    // -1 when none runs.
    pid_t pid() const { return pid_.load(); }
    const std::string& program() const { return program_; }

    // False when the host is gone.
    bool send(const std::string& frame);
    // The next frame from the host, valid until the next read.
    host::ReadStatus read(std::string_view& body, HostDeadline deadline) { return reader_.next(body, deadline); }

    // See HostLink::on_log.
    void on_log(std::function<void(std::string_view)> sink);

private:
    // An empty folder of the host's own (its home and working folder); ""
    // when none could be made.
    static std::string make_private_dir();
    // Hands the host's output on to the log sink until the host is gone.
    void read_log(int fd);

    const std::string program_;
    const std::vector<std::string> args_;

    std::atomic<pid_t> pid_{-1};
    int fd_ = -1;
    host::FrameReader reader_;
    std::thread log_reader_;   // of the running host
    std::string private_dir_;  // made at the first start, removed at the end

    std::mutex log_;  // the sink
    std::function<void(std::string_view)> log_sink_;
};

// Where the host's log goes unless told otherwise: the line on standard
// error, after "[扩展] ".
void write_host_log_line(std::string_view line);

}  // namespace tovani
