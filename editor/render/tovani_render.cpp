// tovani-render: the page (or the project text) of a project file or of the
// sample page, without the window.
//
//   tovani-render FILE.brick            page text on standard output
//   tovani-render --demo -o page.html   sample page written to a file
//   tovani-render FILE.brick --brick    the project text of the loaded tree
//   tovani-render --extension EXT.py FILE.brick   with an extension's block types
//
// Exit status: 0 done, 1 the project could not be read or the output not be
// made, 2 bad usage.

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/errors.h"
#include "editor/extensions/extension_registry.h"
#include "editor/extensions/run_budget.h"
#include "editor/generator/page_generator.h"
#include "editor/render/big_page_heap.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"

namespace tovani {
namespace {

constexpr const char* kUsage =
    "用法：tovani-render [选项] 工程文件.brick\n"
    "      tovani-render [选项] --demo\n"
    "把工程文件（或示例页面）生成的网页输出到标准输出。\n"
    "\n"
    "选项：\n"
    "  -o 文件.html   写入这个文件，而不是标准输出\n"
    "  --demo         使用内置的示例页面，不读工程文件\n"
    "  --brick        输出工程文件的内容，而不是网页\n"
    "  --extension 扩展.py  先加载这个扩展脚本（可以多次使用，按顺序加载）\n"
    "  --help         显示这段说明\n";

struct Options {
    std::optional<std::string> project;  // the file to read, unless `demo`
    bool demo = false;
    bool brick = false;                  // write the project text instead of the page
    std::optional<std::string> output;   // standard output when absent
    bool help = false;
    std::vector<std::string> extension_files;  // loaded in this order
};

struct UsageError {
    std::string message;
};

Options parse_options(const std::vector<std::string>& args) {
    Options opts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            opts.help = true;
        } else if (arg == "--demo") {
            opts.demo = true;
        } else if (arg == "--brick") {
            opts.brick = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size()) throw UsageError{arg + " 后面缺少输出文件名"};
            if (opts.output) throw UsageError{"只能指定一个输出文件"};
            opts.output = args[++i];
        } else if (arg == "--extension") {
            if (i + 1 == args.size()) throw UsageError{arg + " 后面缺少扩展文件名"};
            opts.extension_files.push_back(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"不认识的选项：" + arg};
        } else {
            if (opts.project) throw UsageError{"只能指定一个工程文件"};
            opts.project = arg;
        }
    }
    if (opts.help) return opts;
    if (opts.demo && opts.project) throw UsageError{"--demo 和工程文件只能选一个"};
    if (!opts.demo && !opts.project) throw UsageError{"缺少工程文件（或者用 --demo）"};
    return opts;
}

// ---- Extensions -------------------------------------------------------------
// Loaded after the options and before the project is read, so that their
// block types are in the catalogue when the file names them. Given on the
// command line, they run without the editor's safety question, in the
// extension host and under the editor's budgets.
void load_extensions(const Options& opts, ExtensionRegistry& registry) {
    for (const std::string& file : opts.extension_files) registry.load_extension_from_file(file);
}

BrickId load_tree(const Options& opts, const Catalogue& catalogue, BrickStore& store) {
    if (opts.demo) {
        BrickBuilder<BrickStore> builder(store);
        return build_demo_tree(builder, catalogue);
    }
    ReadBricks read = read_project_file(catalogue, *opts.project, store.batch_maker());
    store.adopt(std::move(read.batch));
    return read.root;
}

void emit(const Options& opts, const std::string& text) {
    if (opts.output) {
        // The page can be made again; waiting for the disk took longer than making it.
        write_text_file_atomically(*opts.output, text, ToDisk::Later);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) throw TovaniError("写不了标准输出");
}

// A page takes about a seventh of its project file; room for a quarter
// spares growing it (and tells the generator that the page is large).
std::size_t page_size_guess(const Options& opts) {
    struct stat st {};
    if (!opts.project || ::stat(opts.project->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::size_t>(st.st_size) / 4;
}

// Room for the tree of a large project and its page: they take about one
// and a half times its file size; the region leaves room for more (only
// what is touched costs). Small projects, the sample page and --help need
// none of it.
void prepare_heap(const std::vector<std::string>& args) {
    constexpr std::size_t kLarge = std::size_t{1} << 20;
    try {
        const Options opts = parse_options(args);
        struct stat st {};
        if (opts.help || !opts.project || ::stat(opts.project->c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::size_t>(st.st_size) < kLarge)
            return;
        const auto size = static_cast<std::size_t>(st.st_size);
        use_big_page_heap(4 * size + (std::size_t{64} << 20), size + size / 2);
    } catch (const UsageError&) {
        // run() says what is wrong
    }
}

int run(const std::vector<std::string>& args) {
    Options opts;
    try {
        opts = parse_options(args);
    } catch (const UsageError& e) {
        std::cerr << "tovani-render：" << e.message << "\n" << kUsage;
        return 2;
    }
    if (opts.help) {
        std::cout << kUsage;
        return 0;
    }

    try {
        Catalogue catalogue;
        ExtensionRegistry registry(catalogue);
        try {
            load_extensions(opts, registry);
        } catch (const TovaniError& e) {
            std::cerr << "扩展加载出错：" << e.what() << "\n";
            return 1;
        }

        // The process ends with the page: the storage is never handed back
        // to the heap, which would take longer than reading it did.
        BrickStore& store = *new BrickStore;
        BrickId root;
        try {
            root = load_tree(opts, catalogue, store);
        } catch (const TovaniError& e) {
            std::cerr << "读不了这个工程文件：" << e.what() << "\n";
            return 1;
        }

        std::string text;
        try {
            // The hooks of the run share one budget, as in the editor.
            HookRun hooks;
            if (opts.brick) {
                text = project_text(store, store.at(root));
            } else {
                text.reserve(page_size_guess(opts));
                generate_page_into(text, store, store.at(root), catalogue, RunThreads::MayUseTwo, &hooks);
            }
        } catch (const TovaniError& e) {
            std::cerr << (opts.brick ? "写不出工程文件：" : "生成网页失败：") << e.what() << "\n";
            return 1;
        }
        emit(opts, text);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tovani-render：" << e.what() << "\n";
        return 1;
    }
}

}  // namespace
}  // namespace tovani

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tovani::prepare_heap(args);
    return tovani::run(args);
}
