// A page of 100,000 bricks, 1,000 of them extension bricks whose `generate`
// hook reads the brick's properties:
//   BM_HooksInProcess  the hook runs in this process, as before the host
//                      (the host's own views, over the live tree)
//   BM_HooksInHost     the hook runs in tovani-extension-host
//   BM_NoHooks         the same page with a C++ record in place of the hook
// BM_HostStartAndFirstLoad: a new host, fenced in, and one script loaded;
// BM_RegisterManyTypes: one script whose register() returns N block types,
// from the load's request to the last type in the catalogue.
// With TOVANI_BENCH_BUSY=1 one core is kept busy meanwhile.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <pybind11/embed.h>

#include "bench/support/busy_core.h"
#include "editor/core/errors.h"
#include "editor/extension_host/python_object.h"
#include "editor/extension_host/python_runtime.h"
#include "editor/extension_host/remote_views.h"
#include "editor/extensions/extension_registry.h"
#include "editor/extensions/run_budget.h"
#include "editor/generator/page_generator.h"
#include "tests/support/mixed_page.h"

namespace tovani {
namespace {

namespace py = pybind11;

// The hook indents two spaces per level and wraps the brick's text property in a paragraph, which
// is the same text CppRecord builds in C++. For example, level 2 and text "x" give "    <p>x</p>",
// so all three page benchmarks produce the same page.
constexpr const char* kHook = "lambda b, n, app: '  ' * n + '<p>' + b.props['text'] + '</p>'";
// The hook's source is pasted into register()'s returned dict as its generate entry. The property
// tuple matches ext_def's PropDef, so the host registers the same type the other benchmarks add by
// hand.
const std::string kScript = std::string("def register():\n    return [{'btype': 'ext', 'props': [('text', '文字', 'text')], "
                                        "'generate': ") + kHook + "}]\n";

// The tree read directly, as the views did when they lived in the editor.
class LiveTree : public python::TreeSource {
public:
    // Set by InProcessRecord::generate before each hook call and null until the first one. node
    // and slots dereference it, so they only work while a call is running.
    const BrickReader* bricks = nullptr;  // of the call running
    const Brick& brick(std::uint64_t id) const { return bricks->at(BrickId::from_value(id)); }
    // Copies the brick's id, type name and properties into a NodeInfo. The slot name is filled
    // only for a brick with a parent, and a root gets parent id 0.
    host::NodeInfo node(std::uint64_t id) override {
        const Brick& b = brick(id);
        std::optional<std::string> slot;
        if (b.parent) slot = bricks->parent_slot_name(b);
        host::NodeInfo n{id, b.btype.str(), {}, slot, b.parent ? b.parent.value() : 0};
        for (const auto& [k, v] : b.props) n.props.emplace_back(k, v);
        return n;
    }
    // Walks the named slots in order and returns each slot's child ids. Each child's NodeInfo is
    // also appended to nodes, so the caller gets the children's details in the same pass.
    python::SlotIds slots(std::uint64_t id, std::vector<host::NodeInfo>& nodes) override {
        python::SlotIds out;
        for (const auto& [name, children] : brick(id).slots) {
            std::vector<std::uint64_t> ids;
            for (BrickId c : children) {
                ids.push_back(c.value());
                nodes.push_back(node(ids.back()));
            }
            out.emplace_back(name.str(), std::move(ids));
        }
        return out;
    }
};

// What the generator reads besides the hook: nothing.
class HookOnlyRecord : public ExtensionRecord {
public:
    std::optional<std::string> css() const override { return std::nullopt; }
    std::optional<std::string> js() const override { return std::nullopt; }
    // Reporting a generate hook and no HTML template leaves generate() as this record's only way
    // to produce output.
    bool has_generate() const override { return true; }
    bool has_html_template() const override { return false; }
    std::optional<std::string> fill_template(const Brick&) const override { return std::nullopt; }
};

class InProcessRecord : public HookOnlyRecord {
public:
    explicit InProcessRecord(py::handle hook) : hook_(hook) {}  // the caller holds the GIL
    std::string generate(const BrickReader& bricks, const Brick& brick, int level) const override {
        // The GIL is taken once per brick, so a page with 1,000 extension bricks takes it 1,000
        // times per run. Each call also gets a fresh ViewSession over the shared LiveTree.
        python::PythonLock gil;
        tree_.bricks = &bricks;
        auto session = std::make_shared<python::ViewSession>(tree_);
        py::object result = py::reinterpret_borrow<py::object>(hook_.get())(
            python::BrickView(brick.id.value(), session), level,
            python::AppView(python::BrickView(bricks.top_of(brick).id.value(), session), {"ext"}));
        // The session is closed once the hook returns, before the result is cast. A result that is
        // not a str makes the cast throw.
        session->open = false;
        return result.cast<std::string>();
    }

private:
    python::PyRef hook_;
    // Mutable because the const generate has to repoint it at the current reader on every call.
    mutable LiveTree tree_;
};

class CppRecord : public HookOnlyRecord {
public:
    std::string generate(const BrickReader&, const Brick& brick, int level) const override {
        // Dereferences the text property without a check, which relies on every ext brick having
        // one, as page_with_extension_bricks sets. For example, level 1 and "第 3 个" give "  <p>第 3
        // 个</p>".
        return std::string(2 * level, ' ') + "<p>" + *brick.prop("text") + "</p>";
    }
};

BrickId page_with_extension_bricks(BrickStore& store, const Catalogue& catalogue) {
    BrickBuilder builder(store);
    // Asks for a 99,000-brick mixed page, then appends 1,000 extension bricks to its body slot,
    // each with its own numbered text.
    const BrickId page = trees::mixed_page(builder, 99'000);
    for (int i = 0; i < 1000; ++i) {
        const BrickId b = builder.create(catalogue, "ext");
        builder.set_prop(b, "text", "第 " + std::to_string(i) + " 个");
        builder.append_child(page, "body", b);
    }
    return page;
}

// Declares the ext type in EXTENSION_CAT with one text property, the same triple that kScript's
// register() returns.
BlockDef ext_def() { return BlockDef{EXTENSION_CAT, "ext", {PropDef{"text", "文字", "text"}}, {}}; }

// Builds the page once, outside the timed loop. Each iteration generates the whole page with a new
// HookRun, and the counters report the tree's size and the last page's length.
void run(benchmark::State& state, const Catalogue& catalogue) {
    BrickStore store;
    const BrickId page = page_with_extension_bricks(store, catalogue);
    const bench::BusyCore busy;  // with TOVANI_BENCH_BUSY=1
    std::size_t size = 0;
    for (auto _ : state) {
        HookRun hooks;
        std::string text = generate_page(store, store.at(page), catalogue, &hooks);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bricks"] = static_cast<double>(store.subtree_size(page));
    state.counters["page_bytes"] = static_cast<double>(size);
}

void BM_NoHooks(benchmark::State& state) {
    Catalogue catalogue;
    // The baseline: the generator calls CppRecord's C++ generate and never calls into Python.
    catalogue.add_type("ext", ext_def(), {}, std::make_shared<CppRecord>());
    run(state, catalogue);
}
BENCHMARK(BM_NoHooks)->Unit(benchmark::kMillisecond);

void BM_HooksInProcess(benchmark::State& state) {
    // The runtime is started before the lock is taken. The lock's block ends before run, whose
    // generate calls each take the lock again.
    python::ensure_started();
    Catalogue catalogue;
    {
        python::PythonLock gil;
        py::object hook = py::eval(kHook);
        catalogue.add_type("ext", ext_def(), {}, std::make_shared<InProcessRecord>(hook));
    }
    run(state, catalogue);
}
BENCHMARK(BM_HooksInProcess)->Unit(benchmark::kMillisecond);

void BM_HooksInHost(benchmark::State& state) {
    Catalogue catalogue;
    ExtensionRegistry registry(catalogue);
    // The host runs kScript, and the registry fills the catalogue with the ext type that run then
    // generates through.
    registry.load_extension_from_code(kScript, "bench.py");
    run(state, catalogue);
}
BENCHMARK(BM_HooksInHost)->Unit(benchmark::kMillisecond);

void BM_HostStartAndFirstLoad(benchmark::State& state) {
    const bench::BusyCore busy;
    for (auto _ : state) {
        auto catalogue = std::make_unique<Catalogue>();
        // A new registry each iteration, so every timed load also pays for starting a host.
        auto registry = std::make_unique<ExtensionRegistry>(*catalogue);
        const auto started = std::chrono::steady_clock::now();
        registry->load_extension_from_file(TOVANI_EXT_FIXTURES "/good.py");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        registry.reset();  // the host's end is not part of it
        // The registry is destroyed before the catalogue it was built over, so it never outlives
        // that catalogue.
        catalogue.reset();
    }
}
// Fixed at 20 iterations, each timed only by SetIterationTime.
BENCHMARK(BM_HostStartAndFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_RegisterManyTypes(benchmark::State& state) {
    // A list comprehension over range(N). For N = 1000 it returns types t0 to t999, each labelled
    // with its number and with the same text property.
    const std::string script = "def register():\n    return [{'btype': 't%d' % i, 'label': '积木 %d' % i, "
                               "'props': [('text', '文字', 'text')]} for i in range(" +
                               std::to_string(state.range(0)) + ")]\n";
    const bench::BusyCore busy;
    for (auto _ : state) {
        auto catalogue = std::make_unique<Catalogue>();
        auto registry = std::make_unique<ExtensionRegistry>(*catalogue);
        registry->load_extension_from_code("def register():\n    return []\n", "start.py");  // the host runs
        // The clock starts after the empty start.py load, so the host's start is kept out of the
        // time.
        const auto started = std::chrono::steady_clock::now();
        registry->load_extension_from_code(script, "many.py");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        // start.py registers no types, so the catalogue must hold exactly N records once many.py
        // has loaded.
        if (catalogue->extension_records().size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("types missing");
        registry.reset();
        catalogue.reset();
    }
    state.counters["types"] = static_cast<double>(state.range(0));
}
// One iteration per size, since each iteration starts a host and registers up to 30,000 types.
BENCHMARK(BM_RegisterManyTypes)->Arg(1000)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace tovani

BENCHMARK_MAIN();
