// Starts the editor like the real program, waits until its window is on the
// screen and the event loop is idle, prints one line and ends:
//   startup_ms=<ms since TOVANI_T0_NS, or -1> rss_kb=<now> hwm_kb=<peak>
// TOVANI_T0_NS is the wall clock (ns since the epoch) just before the
// process was started; startup.sh sets it and runs the probe a few times:
//   bench/startup/startup.sh build/bench/bin/startup_probe 10
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include "editor/core/app.h"
#include "editor/core/editor_main.h"

namespace {

double now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

long status_kb(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

void report_and_quit() {
    const QByteArray t0 = qgetenv("TOVANI_T0_NS");
    const double ms = t0.isEmpty() ? -1.0 : (now_ns() - t0.toDouble()) / 1e6;
    std::printf("startup_ms=%.1f rss_kb=%ld hwm_kb=%ld\n", ms, status_kb("VmRSS:"), status_kb("VmHWM:"));
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    tovani::run_editor(argc, argv, [](tovani::App& app) {
        // Polls until the window system shows the window, then lets the
        // loop finish what it has queued (the first paint) before reporting.
        auto* poll = new QTimer(app.root);
        QObject::connect(poll, &QTimer::timeout, app.root, [poll, &app] {
            QWindow* handle = app.root->windowHandle();
            if (!handle || !handle->isExposed()) return;
            poll->stop();
            QTimer::singleShot(0, app.root, [] { report_and_quit(); });
        });
        poll->start(1);
    });
}
