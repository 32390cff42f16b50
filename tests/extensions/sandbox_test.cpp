// Hostile and stuck extensions against the extension host: the fence holds,
// stalls and crashes end in the product's message within the budget, and
// the next load works.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/extensions/host_link.h"
#include "tests/extensions/ext_fixture.h"

namespace tovani::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The sleeps and stalls below would last an hour; a load or a hook given up
// after its budget ends long before this, also on a busy machine.
constexpr auto GIVEN_UP_WITHIN = std::chrono::seconds(30);

std::string sandbox_fixture(const std::string& name) { return fixture_path("sandbox/" + name); }

// A home folder of the test's own with one secret in it; HOME points there
// while the test runs, so the host (started by the first load) sees it.
class SandboxTest : public ExtensionTest {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("tovani_home_" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        std::ofstream(home / "id_rsa") << "-----BEGIN KEY-----";
        if (const char* old = std::getenv("HOME")) old_home = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("HOME", old_home.c_str(), 1);
        fs::remove_all(home);
    }

    // Everything in the home folder, by name.
    std::vector<std::string> home_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path home;
    std::string old_home;
};

// A loopback server that only listens; whoever connects is seen by accept.
struct LoopbackServer {
    LoopbackServer() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~LoopbackServer() { ::close(fd); }
    bool saw_anyone() const {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0) return false;
        ::close(peer);
        return true;
    }
    int fd;
    int port;
};

TEST_F(SandboxTest, HostileScriptsFailInsideTheFence) {
    LoopbackServer server;
    ::setenv("TOVANI_TEST_PORT", std::to_string(server.port).c_str(), 1);
    const std::string secret = (home / "id_rsa").string();
    const std::string planted = (home / "planted.txt").string();
    struct Case {
        const char* script;
        std::string expected;  // Python's own error, as the load reports it
    };
    const std::vector<Case> cases = {
        {"read_home.py", "[Errno 13] Permission denied: '" + secret + "'"},
        {"write_home.py", "[Errno 13] Permission denied: '" + planted + "'"},
        {"connect.py", "[Errno 1] Operation not permitted"},
        {"system.py", "os.system: 32512"},  // status 127: no shell started
        {"subprocess_run.py", "[Errno 1] Operation not permitted"},
        {"fork.py", "[Errno 1] Operation not permitted"},
        {"allocate.py", "MemoryError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(load_error_of_file(sandbox_fixture(c.script)), c.expected);
        EXPECT_EQ(home_files(), std::vector<std::string>{"id_rsa"});
        EXPECT_FALSE(server.saw_anyone());
    }
    EXPECT_TRUE(extensions.empty());
    EXPECT_EQ(registry.link().files_fenced(), true);
    // The same host still loads a well-behaved script.
    EXPECT_EQ(load_error_of_file(fixture_path("good.py")), "");
}

// Each stall or crash ends in its message, given up after the budget rather
// than waited out (a busy machine may take seconds more to start the host
// and to see the end); the next load works (in a new host).
TEST_F(SandboxTest, StallsAndCrashesEndInTheirMessage) {
    const std::string timeout_load = python::timeout_text(1.0) + "（脚本卡在无法打断的操作里，已放弃等待）";
    struct Case {
        const char* what;
        std::string file;  // a fixture, or
        std::string code;  // a script of its own
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"sleep at load", "", "import time\ntime.sleep(3600)\n", timeout_load},
        {"thread holding the GIL", "gil_thread.py", "", timeout_load},
        {"segfault at load", "segfault.py", "", crash_text(sandbox_fixture("segfault.py"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = Clock::now();
        EXPECT_EQ(c.file.empty() ? load_error(c.code) : load_error_of_file(sandbox_fixture(c.file)), c.expected);
        EXPECT_LT(Clock::now() - started, GIVEN_UP_WITHIN);
        EXPECT_EQ(load_error("def register():\n    return []\n"), "");
    }

    // In hooks: the timeout text of the hook budget, or the crash naming the type.
    ASSERT_EQ(load_error_of_file(sandbox_fixture("sleep_hook.py")), "");
    ASSERT_EQ(load_error("import ctypes\n"
                         "def register():\n    return [{'btype': 'boom', 'generate': lambda b, n, app: ctypes.string_at(0)}]\n"),
              "");
    BrickPtr page = Brick::create(catalogue, "page");
    for (const auto& [btype, expected] : std::vector<std::pair<std::string, std::string>>{
             {"sleeper", python::timeout_text(1.0)}, {"boom", crash_text("boom")}}) {
        SCOPED_TRACE(btype);
        BrickPtr brick = Brick::create(catalogue, btype);
        page->append_child("body", brick);
        const auto started = Clock::now();
        try {
            (*extensions.find(btype))->generate(*brick, 1);
            ADD_FAILURE() << "the hook should have failed";
        } catch (const TovaniError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_LT(Clock::now() - started, GIVEN_UP_WITHIN);
    }
    // The new host loaded both scripts again: the types still answer.
    EXPECT_EQ(load_error("def register():\n    return [{'btype': 'after'}]\n"), "");
    EXPECT_TRUE(extensions.contains("sleeper"));
}

// A new host loads the kept scripts again; one that fails this time leaves
// the catalogue, and the link says which and why. The others go on.
TEST_F(SandboxTest, AScriptThatCannotBeLoadedAgainLeavesWithItsReason) {
    // Loads the first time; after a restart it does what TOVANI_TEST_RELOAD asks.
    const std::string moody = write_temp("moody.py",
                                         "import os, time, ctypes\n"
                                         "how = os.environ.get('TOVANI_TEST_RELOAD', '')\n"
                                         "if how == 'raise':\n    raise RuntimeError('这次不加载')\n"
                                         "if how == 'crash':\n    ctypes.string_at(0)\n"
                                         "if how == 'stall':\n    time.sleep(3600)\n"
                                         "def register():\n"
                                         "    return [{'btype': 'moody', 'generate': lambda b, n, app: 'moody'},\n"
                                         "            {'btype': 'moody2'}]\n");
    struct Case {
        const char* how;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"raise", "这次不加载"},
        {"crash", crash_text(moody)},
        {"stall", python::timeout_text(1.0) + "（脚本卡在无法打断的操作里，已放弃等待）"},
    };
    // Removing the only type of a script restarts the host, which starts
    // with the environment of the moment.
    const auto restart_host = [this] {
        ASSERT_EQ(load_error("def register():\n    return [{'btype': 'short'}]\n"), "");
        ASSERT_TRUE(registry.uninstall_ext_by_type("short"));
    };
    ASSERT_EQ(load_error("def register():\n    return [{'btype': 'steady', 'generate': lambda b, n, app: 'steady'}]\n"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ::unsetenv("TOVANI_TEST_RELOAD");
        restart_host();
        ASSERT_EQ(load_error_of_file(moody), "");
        ::setenv("TOVANI_TEST_RELOAD", c.how, 1);
        restart_host();
        std::vector<std::string> messages;
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (messages.empty() && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            messages = registry.remove_scripts_not_reloaded();
        }
        EXPECT_EQ(messages, std::vector<std::string>{reload_failure_text(moody, c.reason)});
        EXPECT_FALSE(extensions.contains("moody"));
        EXPECT_FALSE(extensions.contains("moody2"));
        BrickPtr page = Brick::create(catalogue, "page");
        BrickPtr steady = Brick::create(catalogue, "steady");
        page->append_child("body", steady);
        EXPECT_EQ((*extensions.find("steady"))->generate(*steady, 1), "steady");
    }
    ::unsetenv("TOVANI_TEST_RELOAD");
}

// Removing the only type of a script ends its threads with the host.
TEST_F(SandboxTest, RemovingAnExtensionStopsItsThreads) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    // The host inherits standard output: the pipe, while it starts.
    const int saved_stdout = ::dup(1);
    ::dup2(pipe_ends[1], 1);
    const std::string error = load_error_of_file(sandbox_fixture("ticker.py"));
    ::dup2(saved_stdout, 1);
    ::close(saved_stdout);
    ::close(pipe_ends[1]);
    ASSERT_EQ(error, "");

    // What comes within `ms`, or as soon as `enough` came.
    auto bytes_within = [&](int ms, std::size_t enough = SIZE_MAX) {
        std::size_t got = 0;
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && got < enough) {
            pollfd p{pipe_ends[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(pipe_ends[0], buf, sizeof buf);
            if (n <= 0) break;  // every writer is gone
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    EXPECT_GE(bytes_within(60000, 2), 2u);
    ASSERT_TRUE(registry.uninstall_ext_by_type("ticker"));
    bytes_within(200);  // what was on its way
    EXPECT_EQ(bytes_within(500), 0u);
    ::close(pipe_ends[0]);
}

}  // namespace
}  // namespace tovani::testing
