#pragma once
// The editor's link to tovani-extension-host, the process that runs the
// extension scripts. No Qt, no Python.
//
// The host is started with the first load. Every request waits at most its
// budget and a moment more; a host that has not answered by then, or that
// died, is ended (SIGKILL) and a new one is started on a thread of the link,
// which loads the scripts that are still in use again from their kept
// source. Requests that come meanwhile wait for it within their own budget.
//
// The tree stays in the editor: a hook call brings its brick, and the host
// asks for the other parts a hook reads while the call runs. Only bricks the
// call has handed out can be asked for.
//
// The requests (host_link.cpp) all follow one sequence, HostLink::Request;
// restarting the host and loading the kept scripts again is apart from
// them (host_restart.cpp), and so is the process itself (HostProcess).

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_store.h"
#include "editor/extension_host/protocol.h"
#include "editor/extensions/host_answers.h"
#include "editor/extensions/host_process.h"
#include "editor/extensions/run_budget.h"

namespace tovani {

// The outcome of one script's load: the records read before the first
// failure, that failure's text, and the type of the record that failed when
// it could be read.
struct HostLoad {
    std::uint64_t script = 0;  // the link's name for the script
    std::vector<host::RecordInfo> records;
    std::optional<std::string> failure;
    std::optional<std::string> failed_btype;
};

// The failure of an extension whose host died: "扩展 <name> 崩溃了，已停止".
std::string crash_text(const std::string& name);

// A kept script that a new host could not load again:
// "扩展 <name> 无法重新加载，已停止：<reason>".
std::string reload_failure_text(const std::string& name, const std::string& reason);

// A kept script that a new host could not load again: its types no longer
// run, and the user is told why.
struct ReloadFailure {
    std::vector<std::string> btypes;  // the types it had in the catalogue
    std::string message;              // reload_failure_text
};

// The extension host beside the running program, else the one of the build.
std::string default_host_program();

class HostLink {
public:
    explicit HostLink(std::string program = default_host_program(), std::vector<std::string> args = {});
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // Runs a script's top level and register() in the host. A spent budget
    // or a host that died becomes a TovaniError; nothing of the script stays
    // then. Any thread.
    HostLoad load(const std::string& code, const std::string& source, double budget_seconds);
    // The types of a load that joined the catalogue; a script none of whose
    // types joined is not kept (and not loaded again after a restart).
    void adopt(std::uint64_t script, const std::vector<std::string>& btypes);
    // A type left the catalogue. A script without types left is dropped:
    // the host is ended at once, and a new one runs the other scripts.
    void forget_type(const std::string& btype);

    // One generate call: the brick's type names the hook.
    struct HookCall {
        const std::string* btype;
        const BrickReader* bricks;  // where the brick and the bricks the hook asks for live
        const Brick* brick;
        int level;
    };
    // Runs the hooks in order, all in one exchange with the host, and
    // appends their texts to `texts`. The calls share `allowance`. At the
    // first failure it throws TovaniError with the hook's failure, the
    // timeout text (naming `allowance.reported`) or crash_text, and runs no
    // later call; `texts` then ends before the failing call.
    void generate_all(const std::vector<HookCall>& calls, const std::vector<std::string>& extensions,
                      HookAllowance allowance, std::vector<std::string>& texts);
    // The same for one call.
    std::string generate(const std::string& btype, const BrickReader& bricks, const Brick& brick, int level,
                         const std::vector<std::string>& extensions, HookAllowance allowance);
    // `btype`'s template filled with the brick's properties; nullopt when it
    // cannot be filled (or the host does not answer within `seconds`).
    std::optional<std::string> fill(const std::string& btype, const Brick& brick, double seconds);

    // The scripts that a new host could not load again since the last call;
    // they are no longer kept. Any thread.
    std::vector<ReloadFailure> take_reload_failures();
    // Called on the link's own thread after scripts failed to load again
    // (take_reload_failures then has them); it must not call the link. Empty
    // to stop: no call comes once this returns.
    void on_reload_failure(std::function<void()> notify);

    // The host's standard output and error, line by line, as its log (never
    // the program's own output). Called on a thread of the link, one line at
    // a time; empty to drop the lines. write_host_log_line at first.
    void on_log(std::function<void(std::string_view)> sink);

    // Whether the running (or last) host fences file access; nullopt before
    // the first start.
    std::optional<bool> files_fenced() const;
    // The host's process id, -1 when none runs (tests).
    pid_t pid() const { return process_.pid(); }

private:
    struct Script {
        std::string code;
        std::string source;
        std::vector<std::string> btypes;
    };
    class Request;

    // Every request goes through here: see Request. Returns what `talk`
    // returns.
    template <class Talk>
    auto request(HostDeadline deadline, std::string timeout, const std::string& crash_name, Talk&& talk);
    // With io_ held: starts a host when none runs; false when it could not.
    bool start_host(HostDeadline deadline);
    // Ends the host and asks the restarter for a new one.
    void fail_host();
    // The answers to a Call, up to the first failure.
    void read_results(Request& turn, const std::vector<HookCall>& calls, std::size_t sent,
                      std::vector<std::string>& texts);
    // The bricks a call has handed out, by id: only those can be asked for.
    using Issued = IssuedIds;
    void answer_node(Request& turn, host::Reader& in, const BrickReader& bricks, Issued& issued);
    void answer_slots(Request& turn, host::Reader& in, const BrickReader& bricks, Issued& issued);

    // Restarts (host_restart.cpp).
    void restart_loop();
    void request_restart();
    // Waits until no restart is pending; false when the deadline came first.
    bool wait_ready(HostDeadline deadline);
    void replay_scripts();
    enum class Replay { Done, HostEnded };
    // Loads the kept scripts into a new host, up to one that ends it.
    Replay replay_pass();
    // With book_ held: the script is no longer kept; the user is to be told.
    void drop_unreloaded(std::uint64_t id, const std::string& reason);

    std::timed_mutex io_;   // the conversation with the host: what follows
    HostProcess process_;   // its pid may be read, and the host killed, from any thread

    mutable std::mutex book_;  // what follows
    std::map<std::uint64_t, Script> scripts_;  // kept scripts by number (load order)
    std::map<std::string, std::uint32_t, std::less<>> handles_;  // type -> handle in the running host
    std::map<std::string, std::uint64_t, std::less<>> script_of_;  // type -> script
    // Loads whose types the registry has not adopted yet.
    std::map<std::uint64_t, Script> pending_;
    std::map<std::uint64_t, std::map<std::string, std::uint32_t>> pending_handles_;
    std::uint64_t next_script_ = 1;
    std::optional<bool> files_fenced_;
    double replay_budget_ = LOAD_BUDGET_SECONDS;
    std::vector<ReloadFailure> reload_failures_;
    std::function<void()> notify_reload_failure_;
    bool restart_wanted_ = false;
    bool closing_ = false;
    std::condition_variable wake_;             // the restarter
    std::condition_variable restarting_done_;  // requests waiting for it
    std::thread restarter_;
};

}  // namespace tovani
