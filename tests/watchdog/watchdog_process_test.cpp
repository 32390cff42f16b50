// Runs the editor's application object in a process of its own (through
// watchdog_probe) and checks how that process ends: the watchdog must leave
// a live editor alone and end a stalled one with exit code 1, starting the
// crash notice that sits beside the executable.
//
// Each scenario runs a copy of the probe in a fresh directory, beside a
// stand-in "stall_notice" script that records its start, so no real notice
// window is ever opened.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/watchdog/watchdog.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace {

using tovani::wall_clock_seconds;

// The stand-in notice records its argument count, its start time, its process
// and session ids, where its standard output goes and its arguments; then it lives on for a
// second and proves that it outlived the editor.
constexpr char STANDIN_NOTICE[] =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "argc=$#\n"
    "args=\"$*\"\n"
    "out=$(readlink /proc/$$/fd/1)\n"
    "read -r stat < /proc/$$/stat; set -- $stat\n"
    "{ echo \"$argc\"; date +%s.%N; echo \"$$\"; echo \"$6\"; echo \"$out\"; echo \"$args\"; }"
    " > \"$here/notice_started.tmp\"\n"
    "mv \"$here/notice_started.tmp\" \"$here/notice_started\"\n"
    "sleep 1\n"
    "touch \"$here/notice_survived\"\n";

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    double ended_at = 0;             // wall clock when the end was seen
    std::optional<double> last_stamp;
    std::optional<double> closed_at;
    QStringList boxes;
    QStringList errors;
    QStringList hints;
};

class EditorProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        probe_ = dir_.filePath(QStringLiteral("tovani"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(WATCHDOG_PROBE), probe_));
        QFile::setPermissions(probe_, QFile::permissions(probe_) | QFileDevice::ExeOwner);
    }

    void add_standin_notice() {
        QFile script(dir_.filePath(QStringLiteral("stall_notice")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(STANDIN_NOTICE);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    Outcome run(const QStringList& args, int limit_seconds) {
        QProcess p;
        p.setProgram(probe_);
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The user's data folder (and so the recovery journal) of this test alone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start();
        Outcome o;
        if (!p.waitForStarted(10000))
            return o;
        o.finished = p.waitForFinished(limit_seconds * 1000);
        o.ended_at = wall_clock_seconds();
        if (!o.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        o.status = p.exitStatus();
        o.code = p.exitCode();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QString rest = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("stamp ")))
                o.last_stamp = rest.toDouble();
            else if (line.startsWith(QLatin1String("closed ")))
                o.closed_at = rest.toDouble();
            else if (line.startsWith(QLatin1String("box ")))
                o.boxes << rest;
            else if (line.startsWith(QLatin1String("error ")))
                o.errors << rest;
            else if (line.startsWith(QLatin1String("hint ")))
                o.hints << rest;
        }
        return o;
    }

    // Starts the probe in `mode` and ends it with SIGKILL once it reports its
    // recovery journal. Returns the journal's path, empty when none came.
    QString kill_after_journal(const QStringList& args) {
        QProcess p;
        p.setProgram(probe_);
        p.setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start();
        QString journal;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (journal.isEmpty() && clock.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("journal ")) journal = QString::fromUtf8(line.mid(8));
        }
        p.kill();
        p.waitForFinished(5000);
        return journal;
    }

    // Waits up to `seconds` for a file to appear.
    static bool appears(const QString& file, double seconds) {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(file)) {
            if (clock.elapsed() > seconds * 1000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QTemporaryDir dir_;
    QString probe_;
};

// The stall is noticed more than 5 s after the last stamp, and within one
// more watchdog cycle; the upper bound leaves room for a busy machine, which
// may start the notice and see the editor's end seconds late.
constexpr double EARLIEST = 5.0;
constexpr double LATEST = 12.0;
// Generous: waits end as soon as what they wait for has come.
constexpr double WAIT_SECONDS = 60;

void expect_ended_by_watchdog(const Outcome& o) {
    ASSERT_TRUE(o.finished) << "the stalled editor was not ended";
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(o.boxes, QStringList{QStringLiteral("测试崩溃|接下来界面会卡住约 5 秒，然后弹出崩溃窗。")});
    ASSERT_TRUE(o.last_stamp.has_value());
    const double delay = o.ended_at - *o.last_stamp;
    std::printf("[ delay    ] process gone %.3f s after the last stamp\n", delay);
    EXPECT_GT(delay, EARLIEST);
    EXPECT_LT(delay, LATEST);
}

TEST_F(EditorProcess, TestCrashEndsTheEditorAndStartsTheNotice) {
    add_standin_notice();
    const Outcome o = run({QStringLiteral("test-crash")}, 90);
    expect_ended_by_watchdog(o);

    ASSERT_TRUE(appears(path("notice_started"), WAIT_SECONDS)) << "stall_notice was not started";
    QFile started(path("notice_started"));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const QStringList record = QString::fromUtf8(started.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(record.size(), 5);
    EXPECT_EQ(record[0].toStdString(), "0") << "the notice takes no arguments";
    EXPECT_EQ(record[3].toStdString(), record[2].toStdString()) << "the notice leads a session of its own";
    EXPECT_EQ(record[4].toStdString(), "/dev/null") << "the notice holds none of the editor's streams";
    const double fired = record[1].toDouble() - *o.last_stamp;
    std::printf("[ delay    ] notice started %.3f s after the last stamp\n", fired);
    EXPECT_GT(fired, EARLIEST);
    EXPECT_LT(fired, LATEST);
    EXPECT_TRUE(appears(path("notice_survived"), WAIT_SECONDS)) << "the notice did not outlive the editor";
}

TEST_F(EditorProcess, StallWithoutNoticeStillEndsWithCodeOne) {
    expect_ended_by_watchdog(run({QStringLiteral("test-crash")}, 90));
}

TEST_F(EditorProcess, IdleEditorLivesOnAndClosesWithStatusZero) {
    add_standin_notice();
    const Outcome o = run({QStringLiteral("idle"), QStringLiteral("12")}, 90);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(o.closed_at.has_value()) << "the editor ended before its window was closed";
    EXPECT_LT(o.ended_at - *o.closed_at, 10.0) << "the process lingered after its window closed";
    EXPECT_FALSE(QFile::exists(path("notice_started")));
}

TEST_F(EditorProcess, OpenMessageBoxIsNotAStall) {
    add_standin_notice();
    const Outcome o = run({QStringLiteral("message-box"), QStringLiteral("12")}, 90);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(o.boxes.size(), 1) << "the question was never shown";
    EXPECT_TRUE(o.closed_at.has_value());
    EXPECT_FALSE(QFile::exists(path("notice_started")));
}

// Unsaved work survives a kill: the next start asks, Return restores the
// exact tree, still marked unsaved.
TEST_F(EditorProcess, KilledEditorsWorkIsOfferedBackAndReturnRestoresIt) {
    add_standin_notice();
    const QString journal = kill_after_journal({QStringLiteral("demo-then-wait")});
    ASSERT_FALSE(journal.isEmpty()) << "no journal was written";
    EXPECT_TRUE(QFile::exists(journal));

    const Outcome o = run({QStringLiteral("recover"), path("restored.brick")}, 90);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.code, 0);
    ASSERT_EQ(o.boxes.size(), 1);
    EXPECT_TRUE(o.boxes[0].startsWith(QStringLiteral("恢复作品|上次没有保存的作品还在，要恢复吗？")))
        << o.boxes[0].toStdString();
    EXPECT_EQ(tovani::read_text_file(path("restored.brick").toStdString()),
              tovani::demo_project_text(builtin_catalogue()));
    // Still unsaved work: its journal stays until a save (named after the editor that restored it).
    const QDir folder = QFileInfo(journal).absoluteDir();
    const QStringList left = folder.entryList({QStringLiteral("journal-*.brick")}, QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(tovani::read_text_file(folder.filePath(left[0]).toStdString()),
              tovani::demo_project_text(builtin_catalogue()));
}

// A stall that the watchdog ends loses nothing that was journalled.
TEST_F(EditorProcess, StalledEditorsWorkIsOfferedBack) {
    add_standin_notice();
    const Outcome stalled = run({QStringLiteral("demo-then-stall")}, 90);
    ASSERT_TRUE(stalled.finished);
    EXPECT_EQ(stalled.code, 1);
    // The notice is told that the work waits for the next start.
    ASSERT_TRUE(appears(path("notice_started"), WAIT_SECONDS));
    QFile started(path("notice_started"));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const QStringList record = QString::fromUtf8(started.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(record.size(), 6);
    EXPECT_EQ(record[5].toStdString(), tovani::NOTICE_WORK_KEPT_ARG);
    const Outcome o = run({QStringLiteral("recover"), path("restored.brick")}, 90);
    ASSERT_EQ(o.boxes.size(), 1);
    EXPECT_EQ(tovani::read_text_file(path("restored.brick").toStdString()),
              tovani::demo_project_text(builtin_catalogue()));
}

// Work with an extension's blocks survives a kill: the next start asks to
// load the remembered extension again (naming its file), then restores it.
TEST_F(EditorProcess, KilledEditorsExtensionWorkIsRestoredAfterReloadingTheExtension) {
    const QString script = QStringLiteral(TOVANI_EXT_FIXTURES "/good.py");
    const QString journal = kill_after_journal({QStringLiteral("extension-then-wait"), script});
    ASSERT_FALSE(journal.isEmpty()) << "no journal was written";
    const std::string left = tovani::read_text_file(journal.toStdString());
    EXPECT_NE(left.find("\"card\""), std::string::npos);

    const Outcome o = run({QStringLiteral("recover"), path("restored.brick"), QStringLiteral("y")}, 90);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.code, 0) << "errors: " << o.errors.join('\n').toStdString() << "; hints: " << o.hints.join('\n').toStdString()
                         << "; last heartbeat " << o.last_stamp.value_or(0) << ", ended " << o.ended_at;
    ASSERT_EQ(o.boxes.size(), 2) << o.boxes.join('\n').toStdString();
    EXPECT_TRUE(o.boxes[0].startsWith(QStringLiteral("扩展安全确认|")));
    EXPECT_TRUE(o.boxes[0].contains(QStringLiteral("来源：本地文件：") + script));
    EXPECT_TRUE(o.boxes[1].startsWith(QStringLiteral("恢复作品|")));
    EXPECT_EQ(tovani::read_text_file(path("restored.brick").toStdString()), left);
}

// Unsaved work that an open or the sample page replaced, then a close: the
// next start offers it (the sample page's own unsaved tree is asked about
// first and declined here) and Return restores it exactly.
TEST_F(EditorProcess, WorkReplacedByAnOpenOrTheSamplePageIsOfferedAtTheNextStart) {
    tovani::BrickStore store;
    tovani::BrickBuilder<tovani::BrickStore> builder(store);
    const tovani::BrickId other = builder.create(builtin_catalogue(), "page");
    builder.append_child(other, "body", builder.create(builtin_catalogue(), "h2"));
    tovani::write_project_file(path("other.brick").toStdString(), store, store.at(other));
    struct Case {
        QStringList edit;
        int declines;
    };
    const Case cases[] = {
        {{QStringLiteral("edit-then-open"), path("expected.brick"), path("other.brick")}, 0},
        {{QStringLiteral("edit-then-demo"), path("expected.brick")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit[0].toStdString());
        QDir(path("data")).removeRecursively();
        const Outcome edited = run(c.edit, 90);
        ASSERT_TRUE(edited.finished);
        EXPECT_EQ(edited.code, 0);
        EXPECT_TRUE(edited.boxes.isEmpty()) << "no question on an open or the sample page";
        EXPECT_EQ(edited.hints, QStringList{QStringLiteral("之前没保存的作品已留着，按 Ctrl+Z 可以找回")});

        const Outcome o = run({QStringLiteral("recover"), path("restored.brick"), QString(c.declines, QLatin1Char('n'))}, 90);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.code, 0);
        ASSERT_EQ(o.boxes.size(), c.declines + 1);
        EXPECT_EQ(tovani::read_text_file(path("restored.brick").toStdString()),
                  tovani::read_text_file(path("expected.brick").toStdString()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
