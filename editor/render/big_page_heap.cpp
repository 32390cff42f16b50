#include "editor/render/big_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tovani {

void use_big_pages_for_heap(std::size_t bytes, std::size_t prefault) {
    constexpr std::uintptr_t kBigPage = std::uintptr_t{2} << 20;
    constexpr int kDefaultTopPad = 128 * 1024;
    bytes = std::min<std::size_t>(bytes, INT_MAX);
    // Blocks below this size come from the heap, not from a fresh mapping of
    // their own (32 MiB is the library's ceiling); freed memory stays.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // A request larger than what the heap has left makes it grow now, by
    // the request plus the pad (volatile: the compiler may drop a malloc
    // that is freed unused).
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(4 << 20);
    std::free(grow);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const std::uintptr_t first = (before + kBigPage - 1) & ~(kBigPage - 1);
    const std::uintptr_t last = after & ~(kBigPage - 1);
    if (before == static_cast<std::uintptr_t>(-1) || last <= first) return;
    auto* const start = reinterpret_cast<char*>(first);
    if (madvise(start, last - first, MADV_HUGEPAGE) != 0) return;
    // The pages are zero either way; the thread only takes the kernel's work
    // of providing them off the main thread. It goes from the far end down,
    // while the program fills the heap from below, so that the two meet
    // instead of racing over the same pages. It may still run at exit.
    const std::size_t ahead = std::min<std::size_t>(prefault, last - first) & ~(kBigPage - 1);
    if (ahead == 0) return;
    try {
        std::thread([start, ahead] {
            for (std::size_t offset = ahead; offset > 0; offset -= kBigPage)
                if (madvise(start + offset - kBigPage, kBigPage, MADV_POPULATE_WRITE) != 0) return;
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the memory is provided on first touch as usual.
    }
}

}  // namespace tovani
