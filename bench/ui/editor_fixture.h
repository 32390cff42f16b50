#pragma once
// One editor window for the benchmarks of the interface, offscreen.

#include "editor/document/document.h"
#include "editor/window/main_window.h"

namespace tovani::bench {

MainWindow& editor();
Document& doc();
// About `count` bricks of a beginner's page, opened as a fresh tree.
void open_tree(int count);
// Runs what the last step left waiting, deletions included.
void settle();

}  // namespace tovani::bench
