// Starts the editor like the real program, waits until its window is on the
// screen and the event loop is idle, prints one line and ends:
//   startup_ms=<ms since TOVANI_T0_NS, or -1> rss_kb=<now> hwm_kb=<peak>
// TOVANI_T0_NS is the wall clock (ns since the epoch) just before the
// process was started; startup.sh sets it and runs the probe a few times:
//   bench/startup/startup.sh build/bench/bin/startup_probe 10
//
// With --preview it then loads the sample page, opens "预览" and, once the
// page shows, prints the time that took, the longest the interface thread
// stayed away from its event loop meanwhile, and the memory of the editor and of the web
// engine's processes (after a settling second):
//   preview_ms=... longest_stall_ms=... editor_rss_kb=... engine_rss_kb=... total_pss_kb=...
// With --latency N it goes on to change the sample page's heading N times,
// 400 ms apart, and prints per change the time until the preview's page has
// the new heading (dom_ms) and until its load finished (loaded_ms), and the
// part of it spent in the editor itself (edit_ms: generation and code pane).
// Run on a display (xvfb-run) with QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <unistd.h>

#include "editor/document/document.h"
#include "editor/window/main_window.h"
#include "editor/window/editor_main.h"
#include "editor/preview/preview_view.h"
#include "editor/window/right_pane.h"

namespace {

double now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

long field_kb(const QString& path, const char* key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return 0;
}

long status_kb(const char* key) { return field_kb(QStringLiteral("/proc/self/status"), key); }

// Every process below this one (the web engine's helpers).
std::vector<int> descendants() {
    std::vector<int> found{int(getpid())};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const int pid = entry.toInt(&number);
            if (!number || std::find(found.begin(), found.end(), pid) != found.end()) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && std::find(found.begin(), found.end(), rest[1].toInt()) != found.end()) {
                found.push_back(pid);
                grew = true;
            }
        }
    }
    found.erase(found.begin());
    return found;
}

void report_start_and_maybe_quit(bool quit) {
    const QByteArray t0 = qgetenv("TOVANI_T0_NS");
    const double ms = t0.isEmpty() ? -1.0 : (now_ns() - t0.toDouble()) / 1e6;
    std::printf("startup_ms=%.1f rss_kb=%ld hwm_kb=%ld\n", ms, status_kb("VmRSS:"), status_kb("VmHWM:"));
    std::fflush(stdout);
    if (quit) std::_Exit(0);
}

void report_memory(double preview_ms, double blocked_ms) {
    long engine_rss = 0, pss = field_kb(QStringLiteral("/proc/self/smaps_rollup"), "Pss:");
    for (int pid : descendants()) {
        engine_rss += field_kb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        pss += field_kb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
    }
    std::printf("preview_ms=%.1f longest_stall_ms=%.1f editor_rss_kb=%ld engine_rss_kb=%ld total_pss_kb=%ld "
                "processes=%zu\n",
                preview_ms, blocked_ms, status_kb("VmRSS:"), engine_rss, pss, descendants().size() + 1);
    std::fflush(stdout);
}

// Asks the page for `script` until it gives `expected`, then calls `done`.
void poll_page(tovani::PreviewView* view, const QString& script, const QVariant& expected,
               std::function<void()> done) {
    view->evaluate(script, [view, script, expected, done](const QVariant& value) {
        if (value == expected) done();
        else QTimer::singleShot(1, view, [view, script, expected, done] { poll_page(view, script, expected, done); });
    });
}

struct Latency {
    tovani::MainWindow* app = nullptr;
    int left = 0;
    int round = 0;
    std::vector<double> edit, dom, loaded;  // ms after the change: edit done, page has it, load ended

    void next() {
        if (left-- == 0) return finish();
        auto* view = app->right_pane()->preview();
        const QString text = QStringLiteral("标题 %1").arg(++round);
        auto clock = std::make_shared<QElapsedTimer>();
        auto* connection = new QMetaObject::Connection;
        *connection = QObject::connect(view, &tovani::PreviewView::pageLoaded, view, [this, clock, connection] {
            loaded.push_back(clock->nsecsElapsed() / 1e6);
            QObject::disconnect(*connection);
            delete connection;
        });
        clock->start();
        app->document().set_prop(app->document().root().slot("body")->at(0), "text", text.toStdString(), tovani::Document::PropEdit::Typing);
        edit.push_back(clock->nsecsElapsed() / 1e6);
        poll_page(view, QStringLiteral("document.querySelector('h1') && document.querySelector('h1').textContent"),
                  text, [this, clock, view] {
                      dom.push_back(clock->nsecsElapsed() / 1e6);
                      QTimer::singleShot(400, view, [this] { next(); });
                  });
    }

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }

    void finish() {
        for (std::size_t i = 0; i < dom.size(); ++i)
            std::printf("change %zu: edit_ms=%.1f dom_ms=%.1f loaded_ms=%.1f\n", i + 1, edit[i], dom[i],
                        i < loaded.size() ? loaded[i] : -1.0);
        std::printf("latency median: edit_ms=%.1f dom_ms=%.1f loaded_ms=%.1f max dom_ms=%.1f (%zu changes)\n",
                    median(edit), median(dom), median(loaded),
                    dom.empty() ? -1.0 : *std::max_element(dom.begin(), dom.end()), dom.size());
        std::fflush(stdout);
        std::_Exit(0);
    }
};

void open_preview(tovani::MainWindow& app, int changes) {
    app.load_demo();
    auto* view = app.right_pane()->preview();
    // The longest time the interface thread stays away from its loop while
    // the engine starts and the page loads.
    auto* beat = new QTimer(view);
    auto last_beat = std::make_shared<QElapsedTimer>();
    auto longest = std::make_shared<double>(0);
    QObject::connect(beat, &QTimer::timeout, view, [last_beat, longest] {
        *longest = std::max(*longest, last_beat->nsecsElapsed() / 1e6);
        last_beat->start();
    });
    last_beat->start();
    beat->start(1);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    app.right_pane()->tabs()->setCurrentIndex(tovani::RightPane::PreviewTab);
    poll_page(view, QStringLiteral("document.querySelector('button') && document.querySelector('button').textContent"),
              QStringLiteral("问好"), [&app, clock, view, changes, beat, longest] {
                  const double preview_ms = clock->nsecsElapsed() / 1e6;
                  const double blocked_ms = *longest;
                  beat->stop();
                  QTimer::singleShot(1000, view, [&app, preview_ms, blocked_ms, changes] {
                      report_memory(preview_ms, blocked_ms);
                      if (changes <= 0) std::_Exit(0);
                      auto* latency = new Latency;
                      latency->app = &app;
                      latency->left = changes;
                      latency->next();
                  });
              });
}

}  // namespace

int main(int argc, char** argv) {
    bool preview = false;
    int changes = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--preview") preview = true;
        if (arg == "--latency" && i + 1 < argc) {
            preview = true;
            changes = std::atoi(argv[++i]);
        }
    }
    tovani::run_editor(argc, argv, [preview, changes](tovani::MainWindow& app) {
        // Polls until the window system shows the window, then lets the
        // loop finish what it has queued (the first paint) before reporting.
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [poll, &app, preview, changes] {
            QWindow* handle = app.windowHandle();
            if (!handle || !handle->isExposed()) return;
            poll->stop();
            QTimer::singleShot(0, &app, [&app, preview, changes] {
                report_start_and_maybe_quit(!preview);
                open_preview(app, changes);
            });
        });
        poll->start(1);
    }, nullptr, false);
}
