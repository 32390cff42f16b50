#include "editor/render/big_page_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

namespace tovani {
namespace {

constexpr std::size_t kBigPage = std::size_t{2} << 20;
constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Set once, before the first block is handed out from the region.
char* region_begin = nullptr;
char* region_end = nullptr;
// The next free byte; null while the region is off. Atomic: extension
// budgets run on threads of their own.
std::atomic<char*> region_top{nullptr};

constexpr std::size_t rounded(std::size_t n) { return n == 0 ? kAlign : (n + kAlign - 1) & ~(kAlign - 1); }

// Freed blocks of the region up to this size wait, one list per size, for
// the next request of their size: the temporaries of a page generation then
// reuse memory that is already touched. Per thread, so that no lock is needed.
constexpr std::size_t kReusedUpTo = 4096;
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* free_blocks[kReusedUpTo / kAlign + 1];

bool in_region(const void* p) {
    return p >= static_cast<const void*>(region_begin) && p < static_cast<const void*>(region_end);
}

// Each thread takes the region a slice at a time and hands out blocks of its
// own slice: threads that build bricks side by side (the two halves of a
// large file) would otherwise fight over one counter for every block, and
// their bricks would lie mixed in memory.
constexpr std::size_t kSlice = std::size_t{1} << 20;
thread_local char* slice_top = nullptr;
thread_local char* slice_end = nullptr;

// `n` bytes of the region itself, or null when they do not fit.
char* take_region_bytes(std::size_t n) {
    char* top = region_top.load(std::memory_order_relaxed);
    while (top && static_cast<std::size_t>(region_end - top) >= n)
        if (region_top.compare_exchange_weak(top, top + n, std::memory_order_relaxed)) return top;
    return nullptr;
}

void* take_from_region(std::size_t n) {
    n = rounded(n);
    if (n <= kReusedUpTo) {
        if (FreeBlock*& block = free_blocks[n / kAlign]) {
            FreeBlock* const taken = block;
            block = taken->next;
            return taken;
        }
    }
    if (static_cast<std::size_t>(slice_end - slice_top) >= n) {
        char* const block = slice_top;
        slice_top += n;
        return block;
    }
    // A large block comes straight from the region; the slice stays.
    if (n > kSlice / 4) return take_region_bytes(n);
    char* const slice = take_region_bytes(kSlice);
    if (!slice) return take_region_bytes(n);
    slice_top = slice + n;
    slice_end = slice + kSlice;
    return slice;
}

void* allocate(std::size_t n) {
    if (void* p = take_from_region(n)) return p;
    for (;;) {
        if (void* p = std::malloc(n ? n : 1)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// A block of the region stays where it is.
void release(void* p) {
    if (!in_region(p)) std::free(p);
}

// The same, but a small block waits for reuse and the latest large block of
// the region goes back: a failed exchange just keeps it.
void release(void* p, std::size_t n) {
    if (!in_region(p)) {
        std::free(p);
        return;
    }
    n = rounded(n);
    if (n <= kReusedUpTo) {
        FreeBlock*& list = free_blocks[n / kAlign];
        list = new (p) FreeBlock{list};
        return;
    }
    char* const block = static_cast<char*>(p);
    if (block + n == slice_top) {
        slice_top = block;
        return;
    }
    char* expected = block + n;
    region_top.compare_exchange_strong(expected, block, std::memory_order_relaxed);
}

}  // namespace

void use_big_page_heap(std::size_t bytes, std::size_t prefault) {
    if (region_top.load() || bytes == 0) return;
    bytes = (bytes + kBigPage - 1) & ~(kBigPage - 1);
    // One page more, to start on a large-page boundary. Untouched pages cost nothing.
    void* const mapped = ::mmap(nullptr, bytes + kBigPage, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return;
    auto* const start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(mapped) + kBigPage - 1) &
                                                ~(std::uintptr_t{kBigPage} - 1));
    ::madvise(start, bytes, MADV_HUGEPAGE);
    region_begin = start;
    region_end = start + bytes;
    region_top.store(start);

    // The pages are zero either way; the thread only takes the kernel's work
    // of providing them off the main thread. It goes from the far end down,
    // while the program fills the region from below, so that the two meet
    // instead of racing over the same pages. It may still run at exit.
    const std::size_t ahead = std::min(prefault, bytes) & ~(kBigPage - 1);
    if (ahead == 0) return;
    try {
        std::thread([start, ahead] {
            for (std::size_t offset = ahead; offset > 0; offset -= kBigPage)
                if (::madvise(start + offset - kBigPage, kBigPage, MADV_POPULATE_WRITE) != 0) return;
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the memory is provided on first touch as usual.
    }
}

}  // namespace tovani

// The program's operator new and delete. The aligned forms stay the C
// library's: they neither come from the region nor go back to it.
void* operator new(std::size_t n) { return tovani::allocate(n); }
void* operator new[](std::size_t n) { return tovani::allocate(n); }
void operator delete(void* p) noexcept { tovani::release(p); }
void operator delete[](void* p) noexcept { tovani::release(p); }
void operator delete(void* p, std::size_t n) noexcept { tovani::release(p, n); }
void operator delete[](void* p, std::size_t n) noexcept { tovani::release(p, n); }
