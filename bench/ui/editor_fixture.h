#pragma once
// One editor window for the benchmarks of the interface, offscreen.

#include <functional>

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
// The resident memory of the process.
long resident_kb();

}  // namespace tovani::bench
