#pragma once
// For short-lived programs that build a large tree at once (tovani-render):
// on these machines the first touch of fresh memory and the C library's
// bookkeeping of half a million small blocks are most of reading a large
// project. Once switched on, operator new hands out memory from one region
// in large (2 MiB) pages by moving a pointer; delete takes back only the
// latest block (a temporary that dies at once), the rest stays until the
// process ends. Nothing changes but the speed and a little more memory.

#include <cstddef>

namespace tovani {

// Reserves a region of `bytes` in large pages for operator new; blocks that
// do not fit in what is left come from the C library as before. A background
// thread then touches the first `prefault` bytes, so that the program mostly
// finds its memory ready. Call it once, early in main(), before the big
// allocations. Does nothing when the region cannot be had.
void use_big_page_heap(std::size_t bytes, std::size_t prefault);

}  // namespace tovani
