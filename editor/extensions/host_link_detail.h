#pragma once
// What the requests of HostLink and its restarter share: the times they
// allow the host, and the load as it goes on the wire.

#include <chrono>
#include <string>

#include "editor/extension_host/protocol.h"
#include "editor/extensions/host_link.h"

namespace tovani::host_link {

// The host stops Python code itself when a budget is spent; the editor ends
// the host this much later when no answer has come.
inline constexpr double kGraceSeconds = 0.5;
// Starting a host (the interpreter and the fence) may take this long.
inline constexpr double kStartSeconds = 5.0;

inline std::chrono::steady_clock::time_point as_time_point(HostDeadline deadline) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline));
}

// The name failures give a script: its source, or "<extension>" for a
// script loaded without one.
inline std::string script_name(const std::string& source) { return source.empty() ? "<extension>" : source; }

// A load that outran its budget inside a call the host could not interrupt.
inline std::string load_timeout_text(double budget) {
    return timeout_text(budget) + "（脚本卡在无法打断的操作里，已放弃等待）";
}

inline std::string load_frame(const std::string& code, const std::string& source, double budget_seconds) {
    host::Writer ask(host::Kind::Load);
    ask.text(code).text(source).f64(budget_seconds);
    return ask.frame();
}

// The host's answer to a load; a ProtocolError when it is none.
inline HostLoad read_loaded(host::Reader& in) {
    if (in.kind() != host::Kind::Loaded) throw host::ProtocolError("unexpected answer");
    HostLoad load;
    for (std::uint32_t i = 0, n = in.u32(); i < n; ++i) load.records.push_back(in.record());
    load.failure = in.opt_text();
    load.failed_btype = in.opt_text();
    in.end();
    return load;
}

}  // namespace tovani::host_link
