// Writing and reading project files of realistic pages.

#include <benchmark/benchmark.h>

#include "bench/projects/mixed_tree.h"
#include "editor/projects/project_file.h"

namespace tovani {
namespace {

void BM_SerializeToText(benchmark::State& state) {
    const BrickPtr page = bench::mixed_page(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = project_text(*page);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bricks"] = static_cast<double>(page->subtree_size());
    state.counters["KiB"] = static_cast<double>(bytes) / 1024;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseText(benchmark::State& state) {
    const BrickPtr page = bench::mixed_page(static_cast<std::size_t>(state.range(0)));
    const std::string text = project_text(*page);
    for (auto _ : state) {
        BrickPtr tree = parse_project_text(text);
        benchmark::DoNotOptimize(tree);
    }
    state.counters["bricks"] = static_cast<double>(page->subtree_size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SerializeToText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovani

BENCHMARK_MAIN();
