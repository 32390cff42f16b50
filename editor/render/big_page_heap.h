#pragma once
// For short-lived programs that build a large tree at once (tovani-render):
// on these machines the first touch of fresh memory is the most expensive
// part of reading a large project, much cheaper in large (2 MiB) pages, and
// cheaper still when another core does it ahead of time. Nothing changes
// but the speed.

#include <cstddef>

namespace tovani {

// Grows the C library's heap by `bytes` now and asks the kernel for large
// pages there; later blocks of up to 32 MiB are taken from the heap too. A
// background thread then touches the first `prefault` bytes of it, so that
// the program mostly finds its memory ready. Call it early in main(), before
// the big allocations. Does nothing where the heap cannot grow in place.
void use_big_pages_for_heap(std::size_t bytes, std::size_t prefault);

}  // namespace tovani
