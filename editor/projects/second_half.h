#pragma once
// The second half of a large project file, read on a thread of its own while
// the main reader reads the first half: a run of bricks in a list of the
// page's own slots, from a '{' found by its indentation past the middle. The
// main reader takes the run only if it arrives at that very byte in such a
// list; otherwise, or when the run was declined, it reads on as if there had
// been none.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "editor/core/brick_store.h"

namespace tovani {

// Where the children of the page's slots stand: their depth in bricks and
// in JSON nesting (page, "slots", the list, the child).
inline constexpr int kTopChildDepth = 2;
inline constexpr int kTopChildLevel = 4;

struct SecondHalf {
    off_t start = -1;  // the '{' of the first brick of the run
    off_t end = -1;    // the ']' after the last one
    std::optional<BrickStore::Batch> batch;  // the run's bricks
    BrickIds bricks;
    bool read = false;  // the run ended at a ']' as it should
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Starts the second half's reader on a file of `size` bytes, from the first
// brick of a page slot past the middle; a small file, or one with no such
// line, is read by one thread. `read_run` reads the run from an offset into a
// batch and returns the offset of its ']' (it throws to decline). The thread
// ends before the object goes.
class SecondHalfThread {
public:
    using ReadRun = std::function<off_t(off_t start, const std::atomic<bool>& stop, BrickStore::Batch& batch,
                                        BrickIds& bricks)>;
    SecondHalfThread(int fd, off_t size, SecondHalf& half, BrickStore::Batch batch, ReadRun read_run);
    ~SecondHalfThread();
    SecondHalfThread(const SecondHalfThread&) = delete;
    SecondHalfThread& operator=(const SecondHalfThread&) = delete;

    bool started() const { return half_.thread.joinable(); }

private:
    SecondHalf& half_;
};

}  // namespace tovani
