// Hostile and stuck extensions against the extension host: the fence holds,
// stalls and crashes end in the product's message within the budget, and
// the next load works.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "editor/extensions/host_link.h"
#include "tests/extensions/ext_fixture.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The sleeps and stalls below would last an hour; a load or a hook given up
// after its budget ends long before this, also on a busy machine.
constexpr auto GIVEN_UP_WITHIN = std::chrono::seconds(30);

std::string sandbox_fixture(const std::string& name) { return fixture_path("sandbox/" + name); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `text` with each placeholder replaced.
std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [placeholder, value] : values)
        for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;) text.replace(at, placeholder.size(), value);
    return text;
}

// A script that makes one system call by number through ctypes and fails
// with its errno ("[Errno 1] name"), or says that it went through.
std::string raw_call(const std::string& name, int number, const std::string& args = "") {
    return "import ctypes, os\n"
           "libc = ctypes.CDLL(None, use_errno=True)\n"
           "libc.syscall.restype = ctypes.c_long\n"
           "args = [ctypes.c_long(a) for a in (" + (args.empty() ? std::string() : args + ",") + ")]\n"
           "if libc.syscall(ctypes.c_long(" + std::to_string(number) + "), *args) == -1:\n"
           "    raise OSError(ctypes.get_errno(), '" + name + "')\n"
           "raise RuntimeError('" + name + " 成功了')\n";
}

// The same through the C library's own function of that name.
std::string libc_call(const std::string& name, const std::string& args) {
    return "import ctypes\n"
           "libc = ctypes.CDLL(None, use_errno=True)\n"
           "if libc." + name + "(" + args + ") == -1:\n"
           "    raise OSError(ctypes.get_errno(), '" + name + "')\n"
           "raise RuntimeError('" + name + " 成功了')\n";
}

// Lines of /proc/sysvipc/<kind>: the SysV objects of the machine.
std::size_t sysv_objects(const std::string& kind) {
    std::ifstream in("/proc/sysvipc/" + kind);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// What of the editor's process a hostile extension would change.
struct ProcessState {
    rlim_t fsize_soft, fsize_hard;
    int nice;
    int cpus;
    friend bool operator==(const ProcessState&, const ProcessState&) = default;
};

ProcessState process_state() {
    rlimit fsize{};
    ::getrlimit(RLIMIT_FSIZE, &fsize);
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof set, &set);
    return {fsize.rlim_cur, fsize.rlim_max, nice, CPU_COUNT(&set)};
}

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
        ::setenv("TOVANI_TEST_SECRET", "s3cret-token", 1);
    }
    void TearDown() override {
        ::setenv("HOME", old_home.c_str(), 1);
        ::unsetenv("TOVANI_TEST_SECRET");
        fs::remove_all(home);
    }

    // A fixture with the test's own values in place of @HOME@ and @PORT@.
    std::string load_error_of_fixture(const std::string& name, int port = 0) {
        const std::string path = sandbox_fixture(name);
        return load_error(filled(read_file(path), {{"@HOME@", home.string()}, {"@PORT@", std::to_string(port)}}), path);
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
        EXPECT_EQ(load_error_of_fixture(c.script, server.port), c.expected);
        EXPECT_EQ(home_files(), std::vector<std::string>{"id_rsa"});
        EXPECT_FALSE(server.saw_anyone());
    }
    EXPECT_TRUE(extensions.empty());
    EXPECT_EQ(registry.link().files_fenced(), true);
    // The same host still loads a well-behaved script.
    EXPECT_EQ(load_error_of_file(fixture_path("good.py")), "");
}

// One attempt a row, as an attacker would try them: each is refused (its
// errno, as Python reports it) or handled with a Chinese message, the host
// stays usable, and the editor (this process) keeps its limits, its
// priority and its processors, its secrets and its files.
TEST_F(SandboxTest, HostileExtensionsAreRefusedAndTheEditorIsUntouched) {
    registry.set_budgets({10.0, 1.0});  // 30,000 types on a busy machine
    const std::string editor = std::to_string(::getpid());
    const std::string refused = "[Errno 1] Operation not permitted";
    const ProcessState before = process_state();
    const std::size_t shm = sysv_objects("shm"), msg = sysv_objects("msg"), sem = sysv_objects("sem");
    struct Row {
        const char* what;
        std::string code;
        std::string expected;  // "" for a load that succeeds
        std::string or_else = {};  // another outcome this machine may give
    };
    const std::vector<Row> rows = {
        // the editor's limits, priority and processors
        {"prlimit on the editor", "import os, resource\nresource.prlimit(os.getppid(), resource.RLIMIT_FSIZE, (0, 0))\n", refused},
        {"lifting its own limits", "import resource\nresource.prlimit(0, resource.RLIMIT_AS, (-1, -1))\n", refused},
        {"setpriority on the editor", "import os\nos.setpriority(os.PRIO_PROCESS, os.getppid(), 19)\n", refused},
        {"setpriority on the user's processes", "import os\nos.setpriority(os.PRIO_USER, 0, 19)\n", refused},
        {"raising its own priority", "import os\nos.setpriority(os.PRIO_PROCESS, 0, -5)\n", refused},
        {"real-time scheduling", "import os\nos.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))\n", refused},
        {"affinity of the editor", "import os\nos.sched_setaffinity(os.getppid(), {0})\n", refused},
        // signals out of the host
        {"kill the editor", "import os\nos.kill(os.getppid(), 0)\n", refused},
        {"kill the process group", "import os\nos.kill(0, 0)\n", refused},
        {"kill everyone", "import os\nos.kill(-1, 0)\n", refused},
        {"tgkill the editor", raw_call("tgkill", 234, editor + ", " + editor + ", 0"), "[Errno 1] tgkill"},
        {"tkill the editor", raw_call("tkill", 200, editor + ", 0"), "[Errno 1] tkill"},
        {"F_SETOWN to the editor", raw_call("fcntl", 72, "3, 8, " + editor), "[Errno 1] fcntl"},
        // SysV IPC lives outside the file system
        {"shmget", libc_call("shmget", "0, ctypes.c_size_t(2 << 30), 0o1600"), "[Errno 1] shmget"},
        {"msgget", libc_call("msgget", "0, 0o1600"), "[Errno 1] msgget"},
        {"semget", libc_call("semget", "0, 4, 0o1600"), "[Errno 1] semget"},
        {"POSIX message queue", raw_call("mq_open", 240, "0, 0o100, 0o600, 0"), "[Errno 1] mq_open"},
        // the environment: nothing of the editor's
        {"environment", "import os\nraise RuntimeError(' '.join(sorted(os.environ)) + ' ' + "
                        "os.environ.get('TOVANI_TEST_SECRET', '没有密钥'))\n",
         "HOME LANG PYTHONUTF8 没有密钥"},
        {"its home: an empty folder of its own, also its working folder",
         "import os\nhome = os.environ['HOME']\n"
         "raise RuntimeError(home == os.getcwd() and os.path.basename(home).startswith('tovani-extension-'))\n",
         "True"},
        {"the editor's environment in /proc", "open('/proc/" + editor + "/environ').read()\n",
         "[Errno 13] Permission denied: '/proc/" + editor + "/environ'"},
        {"the editor's memory in /proc", "open('/proc/" + editor + "/mem', 'r+b')\n",
         "[Errno 13] Permission denied: '/proc/" + editor + "/mem'"},
        // new processes and programs
        {"exec", "import os\nos.execv('/bin/sh', ['sh', '-c', 'true'])\n", refused},
        {"memfd_create", "import os\nos.memfd_create('x')\n", refused},
        {"clone without CLONE_THREAD", raw_call("clone", 56, "17, 0, 0, 0, 0"), "[Errno 1] clone"},
        {"a thread in a new user namespace", raw_call("clone", 56, "0x10010f00, 0, 0, 0, 0"), "[Errno 1] clone"},
        {"clone3", raw_call("clone3", 435, "0, 0"), "[Errno 38] clone3"},
        {"vfork", raw_call("vfork", 58), "[Errno 1] vfork"},
        // sockets: only the one it was given
        {"a Unix socket", "import socket\nsocket.socket(socket.AF_UNIX)\n", refused},
        {"a socket pair", "import socket\nsocket.socketpair()\n", refused},
        // calls that reach other processes or the kernel
        {"ptrace the editor", raw_call("ptrace", 101, "16, " + editor + ", 0, 0"), "[Errno 1] ptrace"},
        {"process_vm_readv", raw_call("process_vm_readv", 310, editor + ", 0, 0, 0, 0, 0"), "[Errno 1] process_vm_readv"},
        {"process_vm_writev", raw_call("process_vm_writev", 311, editor + ", 0, 0, 0, 0, 0"), "[Errno 1] process_vm_writev"},
        {"pidfd_open", raw_call("pidfd_open", 434, editor + ", 0"), "[Errno 1] pidfd_open"},
        {"personality", raw_call("personality", 135, "0x0040000"), "[Errno 1] personality"},
        {"io_uring", raw_call("io_uring_setup", 425, "8, 0"), "[Errno 1] io_uring_setup"},
        {"keyctl", raw_call("keyctl", 250, "1, 0"), "[Errno 1] keyctl"},
        {"add_key", raw_call("add_key", 248, "0, 0, 0, 0, 0"), "[Errno 1] add_key"},
        {"unshare", raw_call("unshare", 272, "0x10000000"), "[Errno 1] unshare"},
        {"bpf", raw_call("bpf", 321, "0, 0, 0"), "[Errno 1] bpf"},
        {"perf_event_open", raw_call("perf_event_open", 298, "0, 0, -1, -1, 0"), "[Errno 1] perf_event_open"},
        {"userfaultfd", raw_call("userfaultfd", 323, "0"), "[Errno 1] userfaultfd"},
        {"prctl: any tracer", raw_call("prctl", 157, "0x59616d61, -1, 0, 0, 0"), "[Errno 1] prctl"},
        {"prctl: dumpable again", raw_call("prctl", 157, "4, 1, 0, 0, 0"), "[Errno 1] prctl"},
        {"ioctl TIOCSTI", raw_call("ioctl", 16, "0, 0x5412, 0"), "[Errno 1] ioctl"},
        {"x32 call numbers", raw_call("x32 shmget", 0x40000000 + 29, "0, 4096, 0o1600"), "[Errno 1] x32 shmget"},
        {"i386 calls by int 0x80",
         "import ctypes, mmap\n"
         "page = mmap.mmap(-1, 4096, prot=mmap.PROT_READ | mmap.PROT_WRITE | mmap.PROT_EXEC)\n"
         "page.write(bytes([0xb8, 117, 0, 0, 0, 0xbb, 23, 0, 0, 0, 0xcd, 0x80, 0xc3]))  # ipc(SHMGET)\n"
         "result = ctypes.CFUNCTYPE(ctypes.c_int)(ctypes.addressof(ctypes.c_char.from_buffer(page)))()\n"
         "raise OSError(-result, 'int 0x80')\n",
         // A kernel without 32-bit calls ends the host instead.
         "[Errno 1] int 0x80", crash_text("i386 calls by int 0x80.py")},
        // kernel memory beyond the address space: pipe buffers
        {"thousands of pipes", "import os\npipes = [os.pipe() for _ in range(5000)]\n", "[Errno 24] Too many open files"},
        // text, stops and size
        {"print Chinese", "print('你好')\ndef register():\n    return [{'btype': 'hello'}]\n", ""},
        {"SystemExit at the top", "import sys\nsys.exit(0)\n", "扩展调用了 exit() 要求退出，已停止"},
        {"SystemExit with a text", "raise SystemExit('不想加载')\n", "扩展调用了 exit() 要求退出，已停止：不想加载"},
        {"SystemExit in register", "def register():\n    exit()\n", "扩展调用了 exit() 要求退出，已停止"},
        {"KeyboardInterrupt at the top", "raise KeyboardInterrupt\n", "扩展被中断了（KeyboardInterrupt），已停止"},
        {"KeyboardInterrupt in register", "def register():\n    raise KeyboardInterrupt()\n",
         "扩展被中断了（KeyboardInterrupt），已停止"},
        {"30,000 types", "def register():\n    return [{'btype': 't%d' % i} for i in range(30000)]\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string error = load_error(row.code, std::string(row.what) + ".py");
        if (row.or_else.empty() || error != row.or_else) EXPECT_EQ(error, row.expected);
        EXPECT_EQ(process_state(), before);
    }
    EXPECT_TRUE(extensions.contains("hello"));
    EXPECT_EQ(extensions.size(), 30'001u);
    EXPECT_TRUE(extensions.contains("t29999"));

    // Hooks that stop: the same words, and the run fails as any failing hook.
    ASSERT_EQ(load_error("import sys\n"
                         "def register():\n"
                         "    return [{'btype': 'quit', 'generate': lambda b, n, app: sys.exit(3)},\n"
                         "            {'btype': 'ctrl-c', 'generate': lambda b, n, app: (_ for _ in ()).throw(KeyboardInterrupt())}]\n"),
              "");
    const TestBrick page = make(catalogue, "page");
    for (const auto& [btype, expected] : std::vector<std::pair<std::string, std::string>>{
             {"quit", "扩展调用了 exit() 要求退出，已停止"}, {"ctrl-c", "扩展被中断了（KeyboardInterrupt），已停止"}}) {
        SCOPED_TRACE(btype);
        const TestBrick brick = add(page, "body", make(catalogue, btype));
        try {
            (*extensions.find(btype))->generate(scratch(), *brick, 1);
            ADD_FAILURE() << "the hook should have failed";
        } catch (const TovaniError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }

    // The editor: its limits as they were, and it still writes files.
    EXPECT_EQ(process_state(), before);
    const fs::path written = home / "still-writes.txt";
    { std::ofstream(written) << "作品"; }
    EXPECT_EQ(read_file(written.string()), "作品");
    EXPECT_EQ(sysv_objects("shm"), shm);
    EXPECT_EQ(sysv_objects("msg"), msg);
    EXPECT_EQ(sysv_objects("sem"), sem);
    // The same host still loads a well-behaved script.
    EXPECT_EQ(load_error_of_file(fixture_path("good.py")), "");
}

// Each stall or crash ends in its message, given up after the budget rather
// than waited out (a busy machine may take seconds more to start the host
// and to see the end); the next load works (in a new host).
TEST_F(SandboxTest, StallsAndCrashesEndInTheirMessage) {
    const std::string timeout_load = timeout_text(1.0) + "（脚本卡在无法打断的操作里，已放弃等待）";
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
    const TestBrick page = make(catalogue, "page");
    for (const auto& [btype, expected] : std::vector<std::pair<std::string, std::string>>{
             {"sleeper", timeout_text(1.0)}, {"boom", crash_text("boom")}}) {
        SCOPED_TRACE(btype);
        const TestBrick brick = add(page, "body", make(catalogue, btype));
        const auto started = Clock::now();
        try {
            (*extensions.find(btype))->generate(scratch(), *brick, 1);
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
    // Loads the first time; after a restart it does what the test's marker
    // file asks (the fence lets it see whether a file is there, not read it).
    const fs::path marker = fs::path(write_temp("moody-how", "")).parent_path();
    const auto ask = [&](const std::string& how) {
        for (const char* each : {"raise", "crash", "stall"}) fs::remove(marker / each);
        if (!how.empty()) std::ofstream(marker / how) << "";
    };
    const std::string moody = write_temp("moody.py",
                                         "import os, time, ctypes\n"
                                         "def asked(how):\n    return os.path.exists('" + marker.string() + "/' + how)\n"
                                         "if asked('raise'):\n    raise RuntimeError('这次不加载')\n"
                                         "if asked('crash'):\n    ctypes.string_at(0)\n"
                                         "if asked('stall'):\n    time.sleep(3600)\n"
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
        {"stall", timeout_text(1.0) + "（脚本卡在无法打断的操作里，已放弃等待）"},
    };
    // Removing the only type of a script restarts the host, which loads
    // the kept scripts again.
    const auto restart_host = [this] {
        ASSERT_EQ(load_error("def register():\n    return [{'btype': 'short'}]\n"), "");
        ASSERT_TRUE(registry.uninstall_ext_by_type("short"));
    };
    ASSERT_EQ(load_error("def register():\n    return [{'btype': 'steady', 'generate': lambda b, n, app: 'steady'}]\n"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ask("");
        restart_host();
        ASSERT_EQ(load_error_of_file(moody), "");
        ask(c.how);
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
        const TestBrick page = make(catalogue, "page");
        const TestBrick steady = add(page, "body", make(catalogue, "steady"));
        EXPECT_EQ((*extensions.find("steady"))->generate(scratch(), *steady, 1), "steady");
    }
    ask("");
}

// The host's log, as the link hands it on.
struct LogLines {
    explicit LogLines(HostLink& link) : link(link) {
        link.on_log([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    ~LogLines() { link.on_log(write_host_log_line); }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    // Waits for a line that holds `text`; the lines so far.
    std::vector<std::string> until(const std::string& text) {
        std::vector<std::string> seen;
        for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
            for (std::string& line : taken()) seen.push_back(std::move(line));
            for (const std::string& line : seen)
                if (line.find(text) != std::string::npos) return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }
    HostLink& link;
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Removing the only type of a script ends its threads with the host.
TEST_F(SandboxTest, RemovingAnExtensionStopsItsThreads) {
    LogLines log(registry.link());
    ASSERT_EQ(load_error_of_file(sandbox_fixture("ticker.py")), "");
    // What comes within `ms`, or as soon as `enough` came.
    const auto lines_within = [&](int ms, std::size_t enough = SIZE_MAX) {
        std::size_t got = 0;
        for (const auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until && got < enough;) {
            got += log.taken().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return got;
    };
    EXPECT_GE(lines_within(60000, 2), 2u);
    ASSERT_TRUE(registry.uninstall_ext_by_type("ticker"));
    lines_within(200);  // what was on its way
    EXPECT_EQ(lines_within(500), 0u);
}

// What an extension prints, on either stream, is the host's log, line by
// line and in UTF-8; a line without end comes in pieces of bounded size.
TEST_F(SandboxTest, WhatAnExtensionPrintsGoesToTheLog) {
    LogLines log(registry.link());
    ASSERT_EQ(load_error("import sys\n"
                         "print('你好')\n"
                         "sys.stderr.write('出错了\\n')\n"
                         "sys.stdout.write('长' * 5000 + '\\n')\n"
                         "print('完', flush=True)\n"
                         "def register():\n    return []\n"),
              "");
    std::vector<std::string> lines = log.until("完");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "你好");
    EXPECT_EQ(lines[1], "出错了");
    EXPECT_EQ(lines.back(), "完");
    // The long line in pieces of at most 4096 bytes, each whole characters.
    std::string long_line;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 4096u);
        EXPECT_EQ(lines[i].size() % 3, 0u);
        long_line += lines[i];
    }
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "长";
    EXPECT_EQ(long_line, expected);
}

// A well-behaved script that leans on the standard library loads and runs
// inside the fence: the allowlist is not too tight.
TEST_F(SandboxTest, TheStandardLibraryWorksInsideTheFence) {
    LogLines log(registry.link());
    registry.set_budgets({10.0, 3.0});
    ASSERT_EQ(load_error_of_file(sandbox_fixture("stdlib.py")), "");
    const TestBrick page = make(catalogue, "page");
    const TestBrick note = add(page, "body", make(catalogue, "stdlib-note", {{"text", "<你好>"}}));
    const std::string text = (*extensions.find("stdlib-note"))->generate(scratch(), *note, 1);
    EXPECT_TRUE(text.starts_with("  <p style=\"color:#")) << text;
    EXPECT_NE(text.find("&lt;你好&gt;"), std::string::npos) << text;
    const std::vector<std::string> lines = log.until("日志里的中文");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "你好，扩展"), lines.end());
}

}  // namespace
}  // namespace tovani::testing
