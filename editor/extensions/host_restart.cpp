// The link's supervision of the host: a host that failed a request, or
// whose script was removed, is ended, and a new one is started on the
// link's own thread, which loads the kept scripts into it again. Requests
// that come meanwhile wait for it within their own budget.

#include "editor/core/errors.h"
#include "editor/extensions/host_link.h"
#include "editor/extensions/host_link_detail.h"

namespace tovani {

using namespace host_link;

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

bool HostLink::wait_ready(HostDeadline deadline) {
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
    process_.end();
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
        if (!process_.running() && !start_host(deadline_after(kStartSeconds))) return Replay::Done;
        // Not a request: a host that fails here is not restarted again, the
        // script that failed it is dropped instead.
        const std::string name = script_name(script.source);
        std::string_view body;
        std::optional<std::string> failure;
        try {
            if (!process_.send(load_frame(script.code, script.source, budget))) {
                failure = crash_text(name);
            } else {
                switch (process_.read(body, deadline_after(budget + kGraceSeconds))) {
                case host::ReadStatus::TimedOut: failure = load_timeout_text(budget); break;
                case host::ReadStatus::Closed: failure = crash_text(name); break;
                case host::ReadStatus::Frame: break;
                }
            }
            if (!failure) {
                host::Reader in(body);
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
        process_.end();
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
    const std::string name = script_name(it->second.source);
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

}  // namespace tovani
