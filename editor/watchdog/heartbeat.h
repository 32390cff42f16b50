#pragma once
// The interface thread's side of the watchdog: a stamp of the wall clock,
// renewed every 500 ms by a timer of the event loop. Once started, the
// watchdog thread reads the stamp for the rest of the process, so a started
// heartbeat must never be destroyed (the editor ends with _Exit).

#include <atomic>

#include <QObject>
#include <QTimer>

namespace tovani {

class Heartbeat : public QObject {
    Q_OBJECT

public:
    explicit Heartbeat(QObject* parent = nullptr);

    // Stamps, starts the ticks and only then the watchdog thread.
    void start();

    const std::atomic<double>& stamp() const { return stamp_; }

private:
    void tick();

    std::atomic<double> stamp_{0.0};
    QTimer timer_;
};

}  // namespace tovani
