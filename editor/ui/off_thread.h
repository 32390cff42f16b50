#pragma once
// Work that may take seconds (a script's load, a large picture) runs on a
// worker thread while the interface thread waits in a local event loop, so
// its heartbeat goes on. User input is held back meanwhile.

#include <functional>
#include <optional>
#include <utility>

namespace tovani {

// Runs `work` on a thread of its own and returns once it is done; an
// exception it throws comes out here.
void wait_off_thread(const std::function<void()>& work);

// The same for work that gives a result.
template <class Work>
auto run_off_thread(Work work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    wait_off_thread([&] { result.emplace(work()); });
    return std::move(*result);
}

}  // namespace tovani
