// The command-line renderer, run as the user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "editor/generator/page_generator.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/projects/read_helpers.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::read_project_file;
using testing::project_text;
using testing::write_project_file;
using testing::build_demo_tree;
using testing::TestBrick;

// The page of a tree of the scratch storage.
std::string page_of(const TestBrick& root) { return generate_page(testing::scratch(), *root, builtin_catalogue()); }

namespace fs = std::filesystem;

// Outcome of one run: status stays -1 when popen fails or the renderer did not exit normally; out
// holds standard output, err the captured standard error.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovani-render-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the renderer through the shell: the binary path is single-quoted and args are passed as
    // written, so callers quote their own paths; standard error goes to a file in the test folder.
    Result run(const std::string& args) const {
        const std::string err_file = path("stderr.txt");
        const std::string command = std::string("'") + TOVANI_RENDER + "' " + args + " 2>'" + err_file + "'";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        char buffer[4096];
        // Standard output is read to its end before pclose, which waits for the renderer; reading
        // only afterwards would let a large page fill the pipe and stall both sides.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
        const int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // The error file is read after pclose, once the renderer has exited and finished writing
        // it.
        r.err = read_text_file(err_file);
        return r;
    }

    fs::path dir_;
};

// Larger than the old 64 MB guard: what the editor saves, it opens, and the
// renderer renders.
TEST_F(RenderCli, A70MegabyteProjectIsSavedOpenedAndRendered) {
    TestBrick root = testing::make("page");
    for (int i = 0; i < 70; ++i) {
        TestBrick p = testing::make("p");
        // Letters cycle from a to z, so the 27th paragraph repeats the letter of the first.
        testing::set_prop(p, "text", std::string(1 << 20, static_cast<char>('a' + i % 26)));
        testing::add(root, "body", std::move(p));
    }
    const std::string project = path("big.brick");
    write_project_file(project, *root);
    EXPECT_GT(fs::file_size(project), std::uintmax_t{70} << 20);
    EXPECT_EQ(project_text(*read_project_file(builtin_catalogue(), project)), project_text(*root));

    const Result r = run("-o '" + path("big.html") + "' '" + project + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_text_file(path("big.html")), page_of(root));
}

TEST_F(RenderCli, DemoPrintsTheSamplePage) {
    const Result r = run("--demo");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Standard output must match the demo tree's page byte for byte, built with the same generator
    // and catalogue.
    EXPECT_EQ(r.out, page_of(build_demo_tree(builtin_catalogue())));
    EXPECT_NE(r.out.find("<h1 style=\"animation:fadeInUp 1s ease 1\">v7 新功能演示</h1>"), std::string::npos);
}

TEST_F(RenderCli, BrickPrintsTheProjectText) {
    const Result r = run("--demo --brick");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, project_text(*build_demo_tree(builtin_catalogue())));
    // In the printed text, the placeholder property must come before the name property.
    EXPECT_LT(r.out.find("\"placeholder\": \"输入你的名字\""), r.out.find("\"name\": \"名字框\""));
}

TEST_F(RenderCli, RendersAFileToStandardOutputOrToAFile) {
    TestBrick root = testing::make("page");
    testing::add(root, "body", testing::make("h2"));
    write_project_file(path("p.brick"), *root);
    const std::string page = page_of(root);

    // Without -o the page goes to standard output; with it, standard output stays empty and the
    // file gets the page.
    EXPECT_EQ(run("'" + path("p.brick") + "'").out, page);

    const Result to_file = run("'" + path("p.brick") + "' -o '" + path("out.html") + "'");
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_text_file(path("out.html")), page);
}

// A disabled button with an alert inside is left out of the page, so the output equals a page
// holding only the h2, while --brick still prints the whole project with the button in it.
TEST_F(RenderCli, LeavesSwitchedOffBlocksOut) {
    TestBrick shown = testing::make("page");
    testing::add(shown, "body", testing::make("h2"));
    TestBrick root = testing::make("page");
    testing::add(root, "body", testing::make("h2"));
    TestBrick off = testing::add(root, "body", testing::make("button"));
    testing::add(off, "onclick", testing::make("alert"));
    testing::scratch_builder().set_disabled(off, true);
    testing::scratch_builder().set_comment(off, "先关掉");
    write_project_file(path("off.brick"), *root);

    const Result r = run("'" + path("off.brick") + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, page_of(shown));
    EXPECT_EQ(run("'" + path("off.brick") + "' --brick").out, project_text(*root)) << "the project keeps it";
}

// An unknown block type and a missing file each end with status 1, nothing on standard output, one
// line on standard error, and no output file created.
TEST_F(RenderCli, UnreadableFileGivesStatusOneAndTheReason) {
    write_text_file_atomically(path("bad.brick"), R"({"btype": "page", "slots": {"body": [{"btype": "x-gadget"}]}})");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path("bad.brick"), "读不了这个工程文件：未知的积木类型：x-gadget\n"},
        {path("missing.brick"), "读不了这个工程文件：打不开文件：" + path("missing.brick") + "（文件或文件夹不存在）\n"},
    };
    for (const auto& [file, message] : cases) {
        const Result r = run("'" + file + "' -o '" + path("never.html") + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, message);
        EXPECT_FALSE(fs::exists(path("never.html")));
    }
}

// Each usage error exits with status 2 and prints the usage text on standard error; --help prints
// it to standard output with status 0.
TEST_F(RenderCli, BadUsageGivesStatusTwo) {
    for (const char* args : {"", "--nonsense", "--demo -o", "--demo a.brick", "a.brick b.brick"}) {
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("用法"), std::string::npos);
    }
    const Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("用法：tovani-render"), std::string::npos);
}

}  // namespace
}  // namespace tovani
