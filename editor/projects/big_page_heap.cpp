#include "editor/projects/big_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace tovani {

void use_big_pages_for_heap(std::size_t bytes) {
    constexpr std::uintptr_t kBigPage = std::uintptr_t{2} << 20;
    constexpr int kDefaultTopPad = 128 * 1024;
    if (bytes > INT_MAX) bytes = INT_MAX;
    // Blocks below this size come from the heap, not from a fresh mapping of
    // their own (32 MiB is the library's ceiling); freed memory stays.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // A request larger than what the heap has left makes it grow now, by
    // the request plus the pad.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // (volatile: the compiler may drop a malloc that is freed unused)
    void* volatile grow = std::malloc(4 << 20);
    std::free(grow);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const std::uintptr_t first = (before + kBigPage - 1) & ~(kBigPage - 1);
    const std::uintptr_t last = after & ~(kBigPage - 1);
    if (before == static_cast<std::uintptr_t>(-1) || last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tovani
