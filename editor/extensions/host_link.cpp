#include "editor/extensions/host_link.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "editor/core/errors.h"

namespace tovani {
namespace {

// The host stops Python code itself when a budget is spent; the editor ends
// the host this much later when no answer has come.
constexpr double kGraceSeconds = 0.5;
// Starting a host (the interpreter and the fence) may take this long.
constexpr double kStartSeconds = 5.0;
// The name of scripts loaded without one.
constexpr const char* kDefaultSource = "<extension>";
// A log line longer than this is handed on in pieces.
constexpr std::size_t kLongestLogLine = 4096;

std::int64_t deadline_after(double seconds) {
    return host::monotonic_ms() + static_cast<std::int64_t>(std::ceil(seconds * 1000.0));
}

std::chrono::steady_clock::time_point as_time_point(std::int64_t deadline_ms) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline_ms));
}

// A brick is named on the wire by its id: an answer about a brick that is
// gone names nothing, never another brick.
host::Writer& write_node(host::Writer& out, const BrickReader& bricks, const Brick& brick) {
    std::optional<std::string> slot;
    if (brick.parent) slot = bricks.parent_slot_name(brick);
    return out.node(brick.id.value(), brick.btype.str(), brick.props, slot, brick.parent ? brick.parent.value() : 0);
}

// A load that outran its budget inside a call the host could not interrupt.
std::string load_timeout_text(double budget) {
    return timeout_text(budget) + "（脚本卡在无法打断的操作里，已放弃等待）";
}

HostLoad read_loaded(host::Reader& in) {
    HostLoad load;
    for (std::uint32_t i = 0, n = in.u32(); i < n; ++i) load.records.push_back(in.record());
    load.failure = in.opt_text();
    load.failed_btype = in.opt_text();
    in.end();
    return load;
}

}  // namespace

std::string crash_text(const std::string& name) { return "扩展 " + name + " 崩溃了，已停止"; }

std::string reload_failure_text(const std::string& name, const std::string& reason) {
    return "扩展 " + name + " 无法重新加载，已停止：" + reason;
}

std::string default_host_program() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "tovani-extension-host";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return TOVANI_EXTENSION_HOST_BUILT;
}

HostLink::HostLink(std::string program, std::vector<std::string> args)
    : program_(std::move(program)), args_(std::move(args)), log_sink_(write_host_log_line) {}

HostLink::~HostLink() {
    {
        std::lock_guard book(book_);
        closing_ = true;
    }
    wake_.notify_all();
    if (const pid_t pid = pid_.load(); pid > 0) ::kill(pid, SIGKILL);
    if (restarter_.joinable()) restarter_.join();
    std::lock_guard io(io_);
    end_host();
    if (!private_dir_.empty()) ::rmdir(private_dir_.c_str());
}

std::optional<bool> HostLink::files_fenced() const {
    std::lock_guard book(book_);
    return files_fenced_;
}

// ---- The process --------------------------------------------------------------

bool HostLink::spawn(Deadline deadline) {
    if (private_dir_.empty()) private_dir_ = make_private_dir();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    int child_end = ends[1];
    if (child_end == host::HOST_FD) {  // dup2 onto itself would keep close-on-exec
        child_end = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
        ::close(ends[1]);
    }
    int log[2];
    if (::pipe2(log, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(child_end);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing to read, and what it prints goes to the log, never to the
    // editor's own output (tovani-render writes the page there).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log[1], 1);
    posix_spawn_file_actions_adddup2(&actions, log[1], 2);
    posix_spawn_file_actions_adddup2(&actions, child_end, host::HOST_FD);
    const std::string home = private_dir_.empty() ? std::string("/") : private_dir_;
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const std::string& arg : args_) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // None of the editor's environment (tokens, addresses, paths): only what
    // Python needs to speak UTF-8, and an empty home of its own.
    std::vector<std::string> environment = {"PYTHONUTF8=1", "LANG=C.UTF-8", "HOME=" + home};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(child_end);
    ::close(log[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        ::close(log[0]);
        return false;
    }
    log_reader_ = std::thread([this, fd = log[0]] { read_log(fd); });
    pid_ = pid;
    fd_ = ends[0];
    reader_ = host::FrameReader(fd_);
    {
        std::lock_guard book(book_);
        handles_.clear();
    }
    std::string_view body;
    try {
        if (read(body, deadline) == host::ReadStatus::Frame) {
            host::Reader in(body);
            if (in.kind() == host::Kind::Ready) {
                const bool fenced = in.u8() != 0;
                in.end();
                std::lock_guard book(book_);
                files_fenced_ = fenced;
                return true;
            }
        }
    } catch (const host::ProtocolError&) {
    }
    end_host();
    return false;
}

void HostLink::end_host() {
    const pid_t pid = pid_.exchange(-1);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_ = host::FrameReader();
    // The host is gone, so its log ends.
    if (log_reader_.joinable()) log_reader_.join();
}

std::string HostLink::make_private_dir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return {};
    // Folders of editors that ended without removing theirs (a kill): they
    // are empty, as the host writes nowhere, and named after their editor.
    const std::string prefix = "tovani-extension-";
    for (const auto& entry : fs::directory_iterator(temp, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) ::rmdir(entry.path().c_str());
    }
    std::string pattern = (temp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

void HostLink::read_log(int fd) {
    // A line longer than kLongestLogLine goes on in pieces, each cut
    // before a character rather than inside one.
    const auto hand_on = [this](std::string_view line) {
        std::lock_guard lock(log_);
        do {
            std::size_t cut = std::min(line.size(), kLongestLogLine);
            while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            if (cut == 0) cut = kLongestLogLine;
            if (log_sink_) log_sink_(line.substr(0, cut));
            line.remove_prefix(cut);
        } while (!line.empty());
    };
    std::string pending;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            hand_on(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
        // A line without end does not grow without bound.
        if (pending.size() >= kLongestLogLine) {
            hand_on(pending);
            pending.clear();
        }
    }
    if (!pending.empty()) hand_on(pending);
    ::close(fd);
}

void HostLink::on_log(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(log_);
    log_sink_ = std::move(sink);
}

void write_host_log_line(std::string_view line) {
    std::string out = "[扩展] ";
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void HostLink::fail_host() {
    end_host();
    request_restart();
}

host::ReadStatus HostLink::read(std::string_view& body, Deadline deadline) {
    return reader_.next(body, deadline);
}

void HostLink::request_restart() {
    std::lock_guard book(book_);
    if (closing_) return;
    restart_wanted_ = true;
    wake_.notify_all();
    if (!restarter_.joinable()) restarter_ = std::thread([this] { restart_loop(); });
}

void HostLink::restart_loop() {
    std::unique_lock book(book_);
    for (;;) {
        wake_.wait(book, [this] { return restart_wanted_ || closing_; });
        if (closing_) return;
        book.unlock();
        {
            std::lock_guard io(io_);
            {
                std::lock_guard again(book_);
                restart_wanted_ = false;
            }
            replay_scripts();
        }
        book.lock();
        if (!restart_wanted_) restarting_done_.notify_all();
    }
}

bool HostLink::wait_ready(Deadline deadline) {
    std::unique_lock book(book_);
    return restarting_done_.wait_until(book, as_time_point(deadline), [this] { return !restart_wanted_ || closing_; });
}

void HostLink::replay_scripts() {
    // A script that ends the host takes the scripts loaded before it along:
    // they are loaded again, without it, in a new one.
    while (replay_pass() == Replay::HostEnded) {
    }
    std::lock_guard book(book_);
    if (!reload_failures_.empty() && notify_reload_failure_) notify_reload_failure_();
}

HostLink::Replay HostLink::replay_pass() {
    end_host();
    std::vector<std::pair<std::uint64_t, Script>> scripts;
    double budget = 0;
    {
        std::lock_guard book(book_);
        for (const auto& [id, script] : scripts_) scripts.emplace_back(id, script);
        budget = replay_budget_;
    }
    for (const auto& [id, script] : scripts) {
        {
            std::lock_guard book(book_);
            if (closing_) return Replay::Done;
        }
        const std::string name = script.source.empty() ? kDefaultSource : script.source;
        if (pid_ < 0 && !spawn(deadline_after(kStartSeconds))) return Replay::Done;
        host::Writer ask(host::Kind::Load);
        ask.text(script.code).text(script.source).f64(budget);
        std::string_view body;
        std::optional<std::string> failure;
        try {
            if (!host::write_frame(fd_, ask.frame())) {
                failure = crash_text(name);
            } else {
                switch (read(body, deadline_after(budget + kGraceSeconds))) {
                case host::ReadStatus::TimedOut: failure = load_timeout_text(budget); break;
                case host::ReadStatus::Closed: failure = crash_text(name); break;
                case host::ReadStatus::Frame: break;
                }
            }
            if (!failure) {
                host::Reader in(body);
                if (in.kind() != host::Kind::Loaded) throw host::ProtocolError("unexpected answer");
                const HostLoad load = read_loaded(in);
                std::lock_guard book(book_);
                if (load.failure) {
                    drop_unreloaded(id, *load.failure);
                    continue;
                }
                for (const host::RecordInfo& record : load.records) {
                    auto owner = script_of_.find(record.btype);
                    if (owner != script_of_.end() && owner->second == id) handles_[record.btype] = record.handle;
                }
                continue;
            }
        } catch (const host::ProtocolError&) {
            failure = crash_text(name);
        }
        end_host();
        std::lock_guard book(book_);
        // Ended from outside (a removed script): not this script's doing, and
        // the restarter runs again.
        if (restart_wanted_) return Replay::Done;
        drop_unreloaded(id, *failure);
        return Replay::HostEnded;
    }
    return Replay::Done;
}

void HostLink::drop_unreloaded(std::uint64_t id, const std::string& reason) {
    auto it = scripts_.find(id);
    if (it == scripts_.end()) return;
    const std::string name = it->second.source.empty() ? kDefaultSource : it->second.source;
    for (const std::string& btype : it->second.btypes) {
        handles_.erase(btype);
        script_of_.erase(btype);
    }
    reload_failures_.push_back({it->second.btypes, reload_failure_text(name, reason)});
    scripts_.erase(it);
}

std::vector<ReloadFailure> HostLink::take_reload_failures() {
    std::lock_guard book(book_);
    return std::exchange(reload_failures_, {});
}

void HostLink::on_reload_failure(std::function<void()> notify) {
    // The restarter calls it with book_ held.
    std::lock_guard book(book_);
    notify_reload_failure_ = std::move(notify);
}

void HostLink::send_or_fail(const std::string& frame, const std::string& failure) {
    if (!host::write_frame(fd_, frame)) {
        fail_host();
        throw TovaniError(failure);
    }
}

// ---- Requests -------------------------------------------------------------------

HostLoad HostLink::load(const std::string& code, const std::string& source, double budget_seconds) {
    const Deadline deadline = deadline_after(budget_seconds + kGraceSeconds);
    const std::string name = source.empty() ? kDefaultSource : source;
    if (!wait_ready(deadline)) throw TovaniError(load_timeout_text(budget_seconds));
    std::unique_lock io(io_, std::defer_lock);
    if (!io.try_lock_until(as_time_point(deadline))) throw TovaniError(load_timeout_text(budget_seconds));
    {
        std::lock_guard book(book_);
        replay_budget_ = budget_seconds;
    }
    if (pid_ < 0 && !spawn(std::max(deadline, deadline_after(kStartSeconds))))
        throw TovaniError("扩展程序无法启动：" + program_);

    host::Writer ask(host::Kind::Load);
    ask.text(code).text(source).f64(budget_seconds);
    send_or_fail(ask.frame(), crash_text(name));
    // The host's budget starts now: a host that was slow to start (a busy
    // machine, a cold disk) must not take the script's time.
    const Deadline answer_by = deadline_after(budget_seconds + kGraceSeconds);
    std::string_view body;
    try {
        switch (read(body, answer_by)) {
        case host::ReadStatus::TimedOut: fail_host(); throw TovaniError(load_timeout_text(budget_seconds));
        case host::ReadStatus::Closed: fail_host(); throw TovaniError(crash_text(name));
        case host::ReadStatus::Frame: break;
        }
        host::Reader in(body);
        if (in.kind() != host::Kind::Loaded) throw host::ProtocolError("unexpected answer");
        HostLoad load = read_loaded(in);
        std::lock_guard book(book_);
        load.script = next_script_++;
        pending_[load.script] = Script{code, source, {}};
        for (const host::RecordInfo& record : load.records) pending_handles_[load.script][record.btype] = record.handle;
        return load;
    } catch (const host::ProtocolError&) {
        fail_host();
        throw TovaniError(crash_text(name));
    }
}

void HostLink::adopt(std::uint64_t script, const std::vector<std::string>& btypes) {
    std::lock_guard book(book_);
    auto pending = pending_.extract(script);
    auto handles = pending_handles_.extract(script);
    if (pending.empty() || btypes.empty()) return;
    Script& kept = scripts_[script] = std::move(pending.mapped());
    for (const std::string& btype : btypes) {
        kept.btypes.push_back(btype);
        script_of_[btype] = script;
        if (!handles.empty())
            if (auto it = handles.mapped().find(btype); it != handles.mapped().end()) handles_[btype] = it->second;
    }
}

void HostLink::forget_type(const std::string& btype) {
    {
        std::lock_guard book(book_);
        auto owner = script_of_.find(btype);
        if (owner == script_of_.end()) return;
        const std::uint64_t script = owner->second;
        script_of_.erase(owner);
        handles_.erase(btype);
        auto it = scripts_.find(script);
        if (it == scripts_.end()) return;
        std::erase(it->second.btypes, btype);
        if (!it->second.btypes.empty()) return;
        scripts_.erase(it);
    }
    // Whatever the script started (threads, open files) ends with the host.
    if (const pid_t pid = pid_.load(); pid > 0) ::kill(pid, SIGKILL);
    request_restart();
}

void HostLink::answer_node(host::Reader& in, const BrickReader& bricks, Issued& issued) {
    const std::uint64_t id = in.u64();
    in.end();
    host::Writer out(host::Kind::Node);
    const Brick* brick = issued.count(id) ? bricks.find(BrickId::from_value(id)) : nullptr;
    if (!brick) {
        out.node(host::NodeInfo{});
    } else {
        if (brick->parent) issued.insert(brick->parent.value());
        write_node(out, bricks, *brick);
    }
    if (!host::write_frame(fd_, out.frame())) throw host::ProtocolError("host gone");
}

void HostLink::answer_slots(host::Reader& in, const BrickReader& bricks, Issued& issued) {
    const std::uint64_t id = in.u64();
    in.end();
    host::Writer out(host::Kind::Slots);
    const Brick* brick = issued.count(id) ? bricks.find(BrickId::from_value(id)) : nullptr;
    if (!brick) {
        out.u32(0);
    } else {
        out.u32(static_cast<std::uint32_t>(brick->slots.size()));
        for (const auto& [name, children] : brick->slots) {
            out.text(name).u32(static_cast<std::uint32_t>(children.size()));
            for (BrickId child : children) {
                issued.insert(child.value());
                write_node(out, bricks, bricks.at(child));
            }
        }
    }
    if (!host::write_frame(fd_, out.frame())) throw host::ProtocolError("host gone");
}

std::string HostLink::generate(const std::string& btype, const BrickReader& bricks, const Brick& brick, int level,
                               const std::vector<std::string>& extensions, HookAllowance allowance) {
    std::vector<std::string> texts;
    generate_all({HookCall{&btype, &bricks, &brick, level}}, extensions, allowance, texts);
    return std::move(texts.front());
}

void HostLink::generate_all(const std::vector<HookCall>& calls, const std::vector<std::string>& extensions,
                            HookAllowance allowance, std::vector<std::string>& texts) {
    if (calls.empty()) return;
    const Deadline deadline = deadline_after(allowance.seconds + kGraceSeconds);
    const std::string timeout = timeout_text(allowance.reported);
    if (!wait_ready(deadline)) throw TovaniError(timeout);
    std::unique_lock io(io_, std::defer_lock);
    if (!io.try_lock_until(as_time_point(deadline))) throw TovaniError(timeout);
    // The calls up to the first type the running host does not know go
    // out; that one fails in its turn, after them.
    std::vector<std::uint32_t> handles;
    {
        std::lock_guard book(book_);
        for (const HookCall& call : calls) {
            auto it = handles_.find(*call.btype);
            if (it == handles_.end() || pid_ < 0) break;
            handles.push_back(it->second);
        }
    }
    const std::size_t sent = handles.size();
    if (sent > 0) {
        host::Writer ask(host::Kind::Call);
        ask.u32(static_cast<std::uint32_t>(extensions.size()));
        for (const std::string& name : extensions) ask.text(name);
        ask.f64(host::monotonic_seconds() + allowance.seconds).f64(allowance.reported);
        ask.u32(static_cast<std::uint32_t>(sent));
        for (std::size_t i = 0; i < sent; ++i) {
            const BrickReader& bricks = *calls[i].bricks;
            const Brick& brick = *calls[i].brick;
            ask.u32(handles[i]).u32(static_cast<std::uint32_t>(calls[i].level));
            write_node(ask, bricks, brick).u64(bricks.top_of(brick).id.value());
        }
        send_or_fail(ask.frame(), crash_text(*calls.front().btype));
        read_results(calls, sent, deadline, timeout, texts);
    }
    if (sent < calls.size()) throw TovaniError(crash_text(*calls[sent].btype));
}

void HostLink::read_results(const std::vector<HookCall>& calls, std::size_t sent, Deadline deadline,
                            const std::string& timeout, std::vector<std::string>& texts) {
    // The bricks the host may ask about during a call: those it has been told of.
    Issued issued;
    const auto issue_for = [&issued](const HookCall& call) {
        issued.clear();
        issued.insert(call.brick->id.value());
        issued.insert(call.bricks->top_of(*call.brick).id.value());
        if (call.brick->parent) issued.insert(call.brick->parent.value());
    };
    std::size_t current = 0;  // the call the host is running
    bool issued_current = false;
    std::string_view body;
    try {
        while (current < sent) {
            switch (read(body, deadline)) {
            case host::ReadStatus::TimedOut: fail_host(); throw TovaniError(timeout);
            case host::ReadStatus::Closed: fail_host(); throw TovaniError(crash_text(*calls[current].btype));
            case host::ReadStatus::Frame: break;
            }
            host::Reader in(body);
            if (in.kind() == host::Kind::Result) {
                const bool failed = in.u8() != 0;
                std::string text = in.text();
                in.end();
                if (failed) throw TovaniError(text);
                texts.push_back(std::move(text));
                ++current;
                issued_current = false;
                continue;
            }
            // Most hooks ask for nothing: the set is made at the first question.
            if (!issued_current) {
                issue_for(calls[current]);
                issued_current = true;
            }
            switch (in.kind()) {
            case host::Kind::NodeRequest: answer_node(in, *calls[current].bricks, issued); break;
            case host::Kind::SlotsRequest: answer_slots(in, *calls[current].bricks, issued); break;
            default: throw host::ProtocolError("unexpected answer");
            }
        }
    } catch (const host::ProtocolError&) {
        fail_host();
        throw TovaniError(crash_text(*calls[current].btype));
    }
}

std::optional<std::string> HostLink::fill(const std::string& btype, const Brick& brick, double seconds) {
    const Deadline deadline = deadline_after(seconds + kGraceSeconds);
    if (!wait_ready(deadline)) return std::nullopt;
    std::unique_lock io(io_, std::defer_lock);
    if (!io.try_lock_until(as_time_point(deadline))) return std::nullopt;
    std::uint32_t handle = 0;
    {
        std::lock_guard book(book_);
        auto it = handles_.find(btype);
        if (it == handles_.end() || pid_ < 0) return std::nullopt;
        handle = it->second;
    }
    host::Writer ask(host::Kind::Fill);
    ask.u32(handle).props(brick.props);
    if (!host::write_frame(fd_, ask.frame())) {
        fail_host();
        return std::nullopt;
    }
    std::string_view body;
    try {
        if (read(body, deadline) != host::ReadStatus::Frame) {
            fail_host();
            return std::nullopt;
        }
        host::Reader in(body);
        if (in.kind() != host::Kind::Filled) throw host::ProtocolError("unexpected answer");
        std::optional<std::string> filled = in.opt_text();
        in.end();
        return filled;
    } catch (const host::ProtocolError&) {
        fail_host();
        return std::nullopt;
    }
}

}  // namespace tovani
