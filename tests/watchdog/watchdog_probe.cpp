// Test-only program: starts like the editor, with the real application object,
// and drives it through one scenario, so the process tests can watch how the
// process ends.
//   watchdog_probe idle <seconds>         stay idle, then close the main window
//   watchdog_probe message-box <seconds>  press "🗑 清空", leave its question
//                                         open, answer no, close the window
//   watchdog_probe test-crash             press "💥 测试崩溃" and accept its box
//   watchdog_probe demo-then-wait         load the sample page, report the
//                                         journal once written, then idle
//   watchdog_probe demo-then-stall        the same, then stall the interface
//   watchdog_probe recover <file> [yn…]   answer the first boxes with "是" (y)
//                                         or "否" (n), the next with Return,
//                                         write the project text to <file>, close
//   watchdog_probe edit-then-open <expected> <project>
//   watchdog_probe edit-then-demo <expected>
//                                         add blocks and a text, write the
//                                         project text to <expected> once the
//                                         journal has it, open <project> (or
//                                         the sample page), close
//   watchdog_probe extension-then-wait <ext.py>
//                                         load the extension as the panel
//                                         does, add its "card", report the
//                                         journal once written, then idle
// Lines on standard output, flushed at once (the watchdog ends the process
// without flushing):  stamp <last heartbeat>, box <title>|<text> (line breaks
// as "\n"), closed <time>.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>

#include "editor/document/document.h"
#include "editor/extensions/extensions.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/watchdog/heartbeat.h"
#include "editor/window/main_window.h"
#include "editor/window/editor_main.h"
#include "editor/watchdog/watchdog.h"

namespace {

using tovani::wall_clock_seconds;

// One call per line: two threads report.
void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A box on one line: its line breaks become "\n".
void say_box(const QMessageBox* box) {
    QString text = box->text();
    say(QStringLiteral("box %1|%2").arg(box->windowTitle(), text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
}

QWidget* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<tovani::MainWindow*>(w))
            return w;
    return nullptr;
}

QAbstractButton* button_with_text(QWidget* root, const QString& text) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Calls `act` on the first message box that becomes modal, polling the loop.
void on_next_message_box(std::function<void(QMessageBox*)> act) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

void close_main_window() {
    say(QStringLiteral("closed %1").arg(wall_clock_seconds(), 0, 'f', 3));
    if (QWidget* w = main_window())
        w->close();
}

// Reports every new heartbeat value from a thread of its own, so the last
// stamp before a stall is known even while the interface thread is blocked.
void report_stamps(std::function<double()> read_stamp) {
    std::thread([read_stamp] {
        double reported = 0.0;
        for (;;) {
            const double stamp = read_stamp();
            if (stamp != reported) {
                reported = stamp;
                say(QStringLiteral("stamp %1").arg(stamp, 0, 'f', 3));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }).detach();
}

// Leaves like the editor does: at once, nothing torn down under the watchdog.
[[noreturn]] void fail(const char* why) {
    say(QStringLiteral("error %1").arg(QString::fromUtf8(why)));
    std::fflush(nullptr);
    std::_Exit(3);
}

// One scenario, set up once the editor stands and before its event loop runs.
// Reports the recovery journal once it is written, then runs `then`.
void after_journal(std::function<void()> then) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, then] {
        const QDir folder(tovani::RecoveryJournal::default_folder());
        const QStringList files = folder.entryList({QStringLiteral("*.brick")}, QDir::Files);
        if (files.isEmpty())
            return;
        poll->stop();
        poll->deleteLater();
        say(QStringLiteral("journal %1").arg(folder.filePath(files.first())));
        then();
    });
    poll->start();
}

// Answers the first questions as `answers` says ('y' "是", 'n' "否"), the next
// with Return; then writes the project text to `out` and closes the window.
void answer_boxes(tovani::MainWindow& window, const QString& out, const QString& answers) {
    on_next_message_box([&window, out, answers](QMessageBox* box) {
        say_box(box);
        if (!answers.isEmpty()) {
            QAbstractButton* button = box->button(answers[0] == QLatin1Char('y') ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                fail("the question lacks that answer");
            button->click();
            answer_boxes(window, out, answers.mid(1));
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QTimer::singleShot(200, &window, [&window, out] {
            tovani::write_text_file_atomically(out.toStdString(),
                                               tovani::project_text(window.document().bricks(), window.document().root()));
            say(QStringLiteral("modified %1").arg(window.isWindowModified() ? 1 : 0));
            close_main_window();
        });
    });
}

void start_scenario(tovani::MainWindow& window, int argc, char** argv) {
    if (argc < 2)
        fail("no mode");
    const char* mode = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    const auto* heartbeat = qApp->findChild<tovani::Heartbeat*>();
    if (!heartbeat)
        fail("no heartbeat");
    report_stamps([heartbeat] { return heartbeat->stamp().load(std::memory_order_relaxed); });

    if (!main_window())
        fail("no main window");

    if (std::strcmp(mode, "idle") == 0) {
        QTimer::singleShot(seconds * 1000, &close_main_window);
    } else if (std::strcmp(mode, "message-box") == 0) {
        QAbstractButton* clear = button_with_text(main_window(), QStringLiteral("🗑 清空"));
        if (!clear)
            fail("no clear button");
        QTimer::singleShot(100, [clear, seconds] {
            on_next_message_box([seconds](QMessageBox* box) {
                say_box(box);
                QTimer::singleShot(seconds * 1000, box, [box] {
                    QAbstractButton* no = box->button(QMessageBox::No);
                    if (!no)
                        fail("the question has no answer no");
                    no->click();
                });
            });
            clear->click();
            close_main_window();
        });
    } else if (std::strcmp(mode, "test-crash") == 0) {
        QAbstractButton* crash = button_with_text(main_window(), QStringLiteral("💥 测试崩溃"));
        if (!crash)
            fail("no crash button");
        QTimer::singleShot(100, [crash] {
            on_next_message_box([](QMessageBox* box) {
                say_box(box);
                box->accept();
            });
            crash->click();
            say(QStringLiteral("error the stall ended without the watchdog"));
        });
    } else if (std::strcmp(mode, "demo-then-wait") == 0 || std::strcmp(mode, "demo-then-stall") == 0) {
        const bool stall = std::strcmp(mode, "demo-then-stall") == 0;
        QTimer::singleShot(100, &window, [&window, stall] {
            window.load_demo();
            after_journal([stall] {
                if (stall)
                    std::this_thread::sleep_for(std::chrono::seconds(8));
            });
        });
    } else if (std::strcmp(mode, "edit-then-open") == 0 || std::strcmp(mode, "edit-then-demo") == 0) {
        const bool demo = std::strcmp(mode, "edit-then-demo") == 0;
        if (argc < (demo ? 3 : 4))
            fail("no expected file or project");
        const QString expected = QString::fromLocal8Bit(argv[2]);
        const QString project = demo ? QString() : QString::fromLocal8Bit(argv[3]);
        QTimer::singleShot(100, &window, [&window, expected, project] {
            tovani::Document& doc = window.document();
            doc.add_to_selected("h1");
            const std::string key = doc.selected().props.begin()->first;
            doc.set_prop(doc.selected_id(), key, "没保存的标题", tovani::Document::PropEdit::Choice);
            doc.add_to_selected("p");
            after_journal([&window, expected, project] {
                tovani::write_text_file_atomically(expected.toStdString(),
                                                   tovani::project_text(window.document().bricks(), window.document().root()));
                if (project.isEmpty())
                    window.load_demo();
                else
                    window.open_path(project);
                say(QStringLiteral("hint %1").arg(window.hint()->text()));
                QTimer::singleShot(800, &window, &close_main_window);
            });
        });
    } else if (std::strcmp(mode, "recover") == 0) {
        if (argc < 3)
            fail("no output file");
        const QString out = QString::fromLocal8Bit(argv[2]);
        answer_boxes(window, out, argc > 3 ? QString::fromLatin1(argv[3]) : QString());
    } else if (std::strcmp(mode, "extension-then-wait") == 0) {
        if (argc < 3)
            fail("no extension");
        const std::string script = argv[2];
        QTimer::singleShot(100, &window, [&window, script] {
            tovani::Extensions& extensions = window.extensions();
            const std::vector<std::string> before = tovani::loaded_types(extensions);
            try {
                extensions.registry().load_extension_from_file(script);
            } catch (const std::exception& e) {
                fail(e.what());
            }
            extensions.memory().remember(tovani::read_extension_file(script),
                                         QStringLiteral("本地文件：") + QString::fromStdString(script),
                                         tovani::types_added(before, extensions));
            window.document().add_to_selected("card");
            after_journal([] {});
        });
    } else {
        fail("unknown mode");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The editor's own start-up, then the scenario.
    tovani::run_editor(
        argc, argv, [argc, argv](tovani::MainWindow& window) { start_scenario(window, argc, argv); }, nullptr, false);
}
