#pragma once
// Users' machines are busy: with TOVANI_BENCH_BUSY=1 in the environment a
// benchmark keeps one core busy with a child process that spins until the
// benchmark ends. Header only.

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovani::bench {

class BusyCore {
public:
    BusyCore() {
        const char* wanted = std::getenv("TOVANI_BENCH_BUSY");
        if (!wanted || wanted[0] != '1') return;
        child_ = fork();
        if (child_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
            for (;;) asm volatile("");  // a loop the compiler keeps
        }
    }
    ~BusyCore() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    pid_t child_ = -1;
};

}  // namespace tovani::bench
