// Generation runs over mixed trees of growing size, and the memory a tree
// takes per brick (counted by the allocation hooks below).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <new>

#include "tests/support/mixed_page.h"
#include "editor/core/brick_tree.h"
#include "editor/core/stage_order.h"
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
    tovani::BrickStore store;
    tovani::BrickBuilder builder(store);
    const tovani::BrickId page = tovani::trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
    const long long tree_bytes = g_live_bytes.load() - before;
    const std::size_t bricks = store.subtree_size(page);
    const tovani::Catalogue catalogue;

    std::size_t page_bytes = 0;
    for (auto _ : state) {
        std::string text = tovani::generate_page(store, store.at(page), catalogue);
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

// Freezing a whole tree, as opening a project does, and the memory the
// frozen copy adds per brick: its pages are shared, not copied.
void BM_FreezeWholeTree(benchmark::State& state) {
    tovani::BrickTree tree(tovani::testing::builtin_catalogue());
    tree.replace_root(tovani::trees::mixed_page(tree, static_cast<std::size_t>(state.range(0))));
    const std::size_t bricks = tree.bricks().subtree_size(tree.root_id());
    long long frozen_bytes = 0;
    for (auto _ : state) {
        const long long before = g_live_bytes.load();
        tovani::FrozenPtr frozen = tree.freeze();
        benchmark::DoNotOptimize(frozen);
        state.PauseTiming();
        frozen_bytes = g_live_bytes.load() - before;
        frozen.reset();
        state.ResumeTiming();
    }
    state.counters["bricks"] = static_cast<double>(bricks);
    state.counters["frozen_bytes_per_brick"] = static_cast<double>(frozen_bytes) / static_cast<double>(bricks);
}
BENCHMARK(BM_FreezeWholeTree)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A change to the last brick while the page's run still holds the last
// frozen copy, then freezing again, as each run of the page does: the change
// copies the pages it writes, the freeze copies the table of pages.
void BM_FreezeAfterAChange(benchmark::State& state) {
    tovani::BrickTree tree(tovani::testing::builtin_catalogue());
    tree.replace_root(tovani::trees::mixed_page(tree, static_cast<std::size_t>(state.range(0))));
    const tovani::BrickReader& bricks = tree.bricks();
    const tovani::BrickId last = tovani::last_drawn(tree.catalogue(), bricks, tree.root()).id;
    tovani::FrozenPtr held = tree.freeze();
    int i = 0;
    double freeze_seconds = 0;
    for (auto _ : state) {
        tree.write_prop(last, "text", std::to_string(++i));
        const auto start = std::chrono::steady_clock::now();
        held = tree.freeze();
        freeze_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(held);
    }
    state.counters["bricks"] = static_cast<double>(bricks.subtree_size(tree.root_id()));
    state.counters["freeze_us"] =
        benchmark::Counter(freeze_seconds * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FreezeAfterAChange)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
