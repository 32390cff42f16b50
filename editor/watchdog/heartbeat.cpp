/*
 * Renews an atomic wall-clock stamp every 500 ms from the event loop, for the watchdog thread to
 * read.
 */
#include "editor/watchdog/heartbeat.h"

#include "editor/watchdog/watchdog.h"

namespace tovani {

Heartbeat::Heartbeat(QObject* parent) : QObject(parent) {
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &Heartbeat::tick);
}

void Heartbeat::start() {
    // Stamping first means the watchdog never sees the initial zero, which would be stale at once.
    tick();
    timer_.start();
    start_watchdog(stamp_);
}

void Heartbeat::tick() { stamp_.store(wall_clock_seconds(), std::memory_order_relaxed); }

}  // namespace tovani
