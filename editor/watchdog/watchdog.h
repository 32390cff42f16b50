#pragma once
// Liveness watchdog: a background thread that ends the editor when the
// interface thread has not stamped its heartbeat for more than five seconds.

#include <atomic>
#include <string>

namespace tovani {

// Seconds since the Unix epoch, with fractions; the clock of the heartbeat.
double wall_clock_seconds();

// Starts the detached watchdog thread. It reads `heartbeat` once a second and
// must outlive nothing: the value has to stay valid until the process ends.
void start_watchdog(const std::atomic<double>& heartbeat);

// Longest time the interface thread may stay away from its event loop.
inline constexpr double STALL_LIMIT_SECONDS = 5.0;

// True when a stamp taken at `stamp` is too old at `now` (strictly older
// than the limit).
bool heartbeat_is_stale(double now, double stamp);

// Whether unsaved work sits in a recovery journal now: the crash notice then
// says that the next start offers it back (it gets "--work-kept"). Safe to
// call from any thread; the watchdog only reads it when it fires.
void set_unsaved_work_kept(bool kept);

// The argument that tells the crash notice that the work is kept.
inline constexpr char NOTICE_WORK_KEPT_ARG[] = "--work-kept";

// Where the crash notice program is looked for: "stall_notice" in the
// directory of the running executable. Empty when that directory is unknown.
std::string stall_notice_path();

}  // namespace tovani
