#pragma once
// Liveness watchdog: a background thread that ends the editor when the
// interface thread has not stamped its heartbeat for more than five seconds.

#include <atomic>

namespace tovani {

// Seconds since the Unix epoch, with fractions; the clock of the heartbeat.
double wall_clock_seconds();

// Starts the detached watchdog thread. It reads `heartbeat` once a second and
// must outlive nothing: the value has to stay valid until the process ends.
void start_watchdog(const std::atomic<double>& heartbeat);

}  // namespace tovani
