// Generation runs over mixed trees of growing size, and the memory a tree
// takes per brick (counted by the allocation hooks below).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/mixed_page.h"
#include "editor/generator/page_generator.h"

namespace {

std::atomic<long long> g_live_bytes{0};

}  // namespace

// Every heap allocation of the process, counted by its usable size.
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

void BM_GeneratePage(benchmark::State& state) {
    const long long before = g_live_bytes.load();
    const tovani::BrickPtr page = tovani::trees::mixed_page(static_cast<std::size_t>(state.range(0)));
    const long long tree_bytes = g_live_bytes.load() - before;
    const std::size_t bricks = page->subtree_size();
    const tovani::Catalogue catalogue;

    std::size_t page_bytes = 0;
    for (auto _ : state) {
        std::string text = tovani::generate_page(*page, catalogue);
        page_bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetComplexityN(static_cast<long long>(bricks));
    state.counters["bricks"] = static_cast<double>(bricks);
    state.counters["tree_bytes_per_brick"] = static_cast<double>(tree_bytes) / static_cast<double>(bricks);
    state.counters["page_bytes"] = static_cast<double>(page_bytes);
    state.counters["bricks_per_s"] =
        benchmark::Counter(static_cast<double>(bricks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GeneratePage)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
