#pragma once
// One editor window for the benchmarks of the interface, offscreen.

#include <functional>

#include <QElapsedTimer>
#include <QTimer>

#include "editor/document/document.h"
#include "editor/page/page_builder.h"
#include "editor/window/main_window.h"

namespace tovani::bench {

MainWindow& editor();
Document& doc();
PageBuilder& pages();
// About `count` bricks of a beginner's page, opened as a fresh tree, its
// page generated and shown in full.
void open_tree(int count);
// Runs what the last step left waiting, deletions included.
void settle();
// Seconds that `step` and what it leaves due at once take (for a small
// page, starting its run). The page then follows untimed, made on the
// worker and shown, so that it does not land in the next step.
double timed_step(const std::function<void()>& step);
// A timer that should tick every millisecond: the longest gap between its
// ticks, from `restart` on, is the longest the interface was held.
class HoldProbe {
public:
    HoldProbe();
    void restart();
    double longest_ms() const { return longest_ms_; }

private:
    QTimer timer_;
    QElapsedTimer since_tick_;
    double longest_ms_ = 0;
};
// The resident memory of the process.
long resident_kb();

}  // namespace tovani::bench
