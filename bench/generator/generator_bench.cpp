// Generation runs over mixed trees of growing size, and the memory a tree
// takes per brick (counted by the allocation hooks below).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/mixed_page.h"
#include "editor/core/frozen_tree.h"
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

// Forgets every frozen copy in the subtree: the tree as a project just read.
void forget_all(tovani::Brick& brick) {
    brick.frozen.reset();
    for (auto& [name, children] : brick.slots)
        for (const auto& child : children) forget_all(*child);
}

// Freezing a whole tree, as opening a project does, and the memory the
// frozen copy adds per brick.
void BM_FreezeWholeTree(benchmark::State& state) {
    const tovani::BrickPtr page = tovani::trees::mixed_page(static_cast<std::size_t>(state.range(0)));
    const std::size_t bricks = page->subtree_size();
    long long frozen_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forget_all(*page);
        const long long before = g_live_bytes.load();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tovani::freeze(*page));
        state.PauseTiming();
        frozen_bytes = g_live_bytes.load() - before;
        state.ResumeTiming();
    }
    state.counters["bricks"] = static_cast<double>(bricks);
    state.counters["frozen_bytes_per_brick"] = static_cast<double>(frozen_bytes) / static_cast<double>(bricks);
}
BENCHMARK(BM_FreezeWholeTree)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Freezing again after a change to the last brick, as each run of the page
// does: the copy costs the changed path, not the tree.
void BM_FreezeAfterAChange(benchmark::State& state) {
    const tovani::BrickPtr page = tovani::trees::mixed_page(static_cast<std::size_t>(state.range(0)));
    tovani::freeze(*page);
    tovani::Brick* last = page.get();
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (auto slot = last->slots.end(); slot != last->slots.begin();) {
            if (!(--slot)->second.empty()) {
                last = slot->second.back().get();
                deeper = true;
                break;
            }
        }
    }
    int i = 0;
    for (auto _ : state) {
        last->props.set("text", std::to_string(++i));
        tovani::forget_frozen(last);
        benchmark::DoNotOptimize(tovani::freeze(*page));
    }
    state.counters["bricks"] = static_cast<double>(page->subtree_size());
}
BENCHMARK(BM_FreezeAfterAChange)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
