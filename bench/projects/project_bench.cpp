// Writing and reading project files of realistic pages, and the whole
// command-line renderer on a large project.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/busy_core.h"
#include "tests/support/mixed_page.h"
#include "editor/projects/project_file.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

extern char** environ;

namespace tovani {
namespace {

void BM_SerializeToText(benchmark::State& state) {
    BrickStore store;
    BrickBuilder builder(store);
    const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = project_text(store, store.at(page));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bricks"] = static_cast<double>(store.subtree_size(page));
    state.counters["KiB"] = static_cast<double>(bytes) / 1024;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Each iteration also hands the previous tree back to the heap, as opening
// another project does.
void BM_ParseText(benchmark::State& state) {
    BrickStore source;
    BrickBuilder builder(source);
    const BrickId page = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
    const std::string text = project_text(source, source.at(page));
    const auto bricks = static_cast<double>(source.subtree_size(page));
    std::size_t tree_bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto store = std::make_unique<BrickStore>();
        ReadBricks tree = parse_project_text(builtin_catalogue(), text, store->batch_maker());
        store->adopt(std::move(tree.batch));
        tree_bytes = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(store);
    }
    state.counters["bricks"] = bricks;
    state.counters["heap_bytes_per_brick"] = static_cast<double>(tree_bytes) / bricks;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SerializeToText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef TOVANI_RENDER
// `tovani-render FILE -o OUT` as a whole process: start, read, generate,
// write, exit. The project file is written once; the times are wall-clock,
// with the renderer's own processor time as a counter. (Its peak memory is
// not counted here: a child started from this large process inherits the
// parent's peak; measure it with `/usr/bin/time -f %M` instead.) With
// TOVANI_BENCH_BUSY=1 one core is kept busy meanwhile.
void BM_RenderProcess(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovani-render-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string project = (dir / "large.brick").string(), page = (dir / "large.html").string();
    BrickStore store;
    BrickBuilder builder(store);
    const BrickId tree = trees::mixed_page(builder, static_cast<std::size_t>(state.range(0)));
    write_project_file(project, store, store.at(tree));

    std::string program = TOVANI_RENDER, out_flag = "-o";
    char* argv[] = {program.data(), const_cast<char*>(project.c_str()), out_flag.data(), const_cast<char*>(page.c_str()),
                    nullptr};
    double cpu_ms = 0;
    const bench::BusyCore busy;  // with TOVANI_BENCH_BUSY=1
    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("tovani-render did not start");
            break;
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tovani-render failed");
            break;
        }
        cpu_ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    state.counters["bricks"] = static_cast<double>(store.subtree_size(tree));
    state.counters["project_MiB"] = static_cast<double>(fs::file_size(project)) / (1 << 20);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
    fs::remove_all(dir);
}

BENCHMARK(BM_RenderProcess)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
#endif

}  // namespace
}  // namespace tovani

BENCHMARK_MAIN();
