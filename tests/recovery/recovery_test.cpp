// The recovery journal and the offer at start, on the running editor of the
// test program (kills and stalls of whole editors are in tests/watchdog).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sched.h>
#include <csignal>
#include <iostream>
#include <unistd.h>

#include <QLabel>
#include <QLockFile>

#include "editor/projects/demo_page.h"
#include "editor/projects/unknown_types.h"
#include "editor/recovery/journal_file.h"
#include "editor/recovery/journal_name.h"
#include "editor/recovery/recovery_folder.h"
#include "editor/window/editor_main.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/recovery/recovery_offer.h"
#include "editor_harness.h"

#include <QDateTime>
#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {
namespace {

// The project text of the document's page as it is now.
std::string page_text() { return project_text(doc().bricks(), doc().root()); }
// The project text of a tree built in the tests' scratch storage.
std::string scratch_text(TestBrick root) { return project_text(scratch(), *root); }
// The project text of a new sample page.
std::string demo_text(const Catalogue& c) {
    auto builder = scratch_builder();
    return scratch_text({build_demo_tree(builder, c)});
}
// A page whose body holds one brick of `btype`, in the scratch storage.
TestBrick page_with(const char* btype) {
    TestBrick page = make(catalogue(), "page");
    add(page, "body", make(catalogue(), btype));
    return page;
}

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        remove_added_types(catalogue());
        doc().start_fresh();
        dialogs() = ScriptedDialogs();
        ASSERT_TRUE(dir_.isValid());
    }

    // Waits (with the event loop running) until the journal reports a write.
    static bool written(RecoveryJournal& journal) {
        QSignalSpy spy(&journal, &RecoveryJournal::written);
        return spy.wait(LONG_WAIT_MS);
    }

    QString file(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(RecoveryTest, TheJournalFollowsUnsavedWorkAndGoesWithASaveOrACleanClose) {
    RecoveryJournal journal(doc(), dir_.path());
    settle();
    EXPECT_FALSE(QFile::exists(journal.path())) << "a fresh page has nothing to recover";

    doc().add_to_selected("h1");
    ASSERT_TRUE(written(journal));
    EXPECT_EQ(read_text_file(journal.path().toStdString()), page_text());
    // The interface only forks; the child writes. A stall here would show;
    // how long the fork holds the interface is ui_bench's to measure, as a
    // busy machine stretches it.
    EXPECT_LT(journal.last_snapshot_ms(), 1000.0);

    // A save: the page is what is on disk, the journal goes.
    doc().mark_clean();
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(journal.path()); }));

    // Edited and undone back to the saved state: nothing to recover either.
    doc().add_to_selected("p");
    ASSERT_TRUE(written(journal));
    doc().undo_stack()->undo();
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(journal.path()); }));

    // A close with unsaved work keeps it; a clean close leaves nothing.
    doc().add_to_selected("p");
    journal.close();
    EXPECT_EQ(read_text_file(journal.path().toStdString()), page_text());
    doc().mark_clean();
    journal.close();
    EXPECT_FALSE(QFile::exists(journal.path()));
}

TEST_F(RecoveryTest, LeftWorkIsOfferedNewestFirstNoSetsItAsideAndYesRestoresIt) {
    // Two editors that died (no live lock), one file that cannot be read, and
    // the journal of a second editor that is running.
    write_text_file_atomically(file("journal-1-1.brick").toStdString(), demo_text(builtin_catalogue()));
    TestBrick small = make(builtin_catalogue(), "page");
    add(small, "body", make(builtin_catalogue(), "p"));
    write_text_file_atomically(file("journal-2-2.brick").toStdString(), scratch_text(small));
    {
        QFile older(file("journal-1-1.brick"));
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    write_text_file_atomically(file("journal-3-3.brick").toStdString(), "{ not a project");
    Document other(catalogue());
    other.add_to_selected("h1");
    RecoveryJournal running(other, dir_.path());
    ASSERT_TRUE(written(running));

    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {false, true};
    EXPECT_TRUE(offer_recovery(doc(), journal, dialogs(), &win()));

    // The unreadable file is moved aside with a message; the two others are
    // asked about newest first: "否" sets the newer aside, "是" restores the older.
    ASSERT_EQ(dialogs().boxes.size(), 3u);
    EXPECT_EQ(dialogs().boxes[0].kind, "error");
    EXPECT_EQ(dialogs().boxes[0].title, "恢复失败");
    EXPECT_TRUE(dialogs().boxes[1].text.startsWith(QString::fromUtf8(RECOVERY_QUESTION)));
    EXPECT_FALSE(QFile::exists(file("journal-2-2.brick")));
    EXPECT_TRUE(QFile::exists(declined_folder(dir_.path()) + "/journal-2-2.brick"));
    // The restored file goes on as this editor's journal, under its name.
    EXPECT_FALSE(QFile::exists(file("journal-1-1.brick")));
    EXPECT_EQ(QFileInfo(journal.path()).absolutePath(), QFileInfo(dir_.path()).absoluteFilePath());
    EXPECT_EQ(journal_writer(QFileInfo(journal.path()).fileName().toStdString()), JournalWriter::Running);
    EXPECT_FALSE(QFile::exists(file("journal-3-3.brick")));
    EXPECT_EQ(QDir(dir_.path()).entryList({"journal-3-3.brick.unreadable-*"}).size(), 1);
    EXPECT_EQ(page_text(), demo_text(builtin_catalogue()));
    // The running editor's file is not another editor's to take.
    EXPECT_TRUE(QFile::exists(running.path()));
    running.close();
}

TEST_F(RecoveryTest, YesRestoresAsUnsavedWorkAndKeepsTheFileUntilASave) {
    const QString left = file("journal-9-9.brick");
    write_text_file_atomically(left.toStdString(), demo_text(builtin_catalogue()));
    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {true};
    EXPECT_TRUE(offer_recovery(doc(), journal, dialogs(), &win()));
    EXPECT_EQ(page_text(), demo_text(builtin_catalogue()));
    EXPECT_TRUE(doc().is_modified());
    // The file goes on under this editor's name, with the work in it.
    const QString kept = journal.path();
    EXPECT_NE(kept, left);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_FALSE(QFile::exists(left + ".lock"));
    breathe(800);
    EXPECT_EQ(read_text_file(kept.toStdString()), demo_text(builtin_catalogue()));
    doc().mark_clean();  // a write still running is waited for, then the file goes
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(kept); }));
}

QString text_of_page() { return QString::fromStdString(page_text()); }
QString text_of_file(const QString& path) { return QString::fromStdString(read_text_file(path.toStdString())); }

void age(const QString& path, qint64 seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

// A lock file as an editor that has ended leaves it: its process is gone.
void leave_stale_lock(const QString& lock_path) {
    const pid_t pid = fork();
    if (pid == 0) {
        QLockFile lock(lock_path);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(QFile::exists(lock_path));
}

TEST_F(RecoveryTest, WorkReplacedByAnOpenOrTheSamplePageIsKeptUntilUndoneToAndSaved) {
    RecoveryJournal journal(doc(), dir_.path());
    connect_journal(win(), journal);
    doc().add_to_selected("h1");
    doc().add_to_selected("p");
    ASSERT_TRUE(written(journal));
    const QString work = text_of_page();
    const QString first_path = journal.path();

    const std::string other = scratch_text(page_with("h2"));
    write_text_file_atomically(file("other.brick").toStdString(), other);
    win().open_path(file("other.brick"));
    ASSERT_TRUE(wait_until([&] { return page_text() == other; }));
    // No question; the replaced work stays in its file, the journal goes on in another.
    EXPECT_TRUE(dialogs().boxes.empty());
    EXPECT_EQ(journal.kept_files(), QStringList{first_path});
    EXPECT_EQ(text_of_file(first_path), work);
    EXPECT_NE(journal.path(), first_path);
    EXPECT_EQ(win().hint()->text(), QString::fromUtf8(KEPT_WORK_NOTE));

    // The sample page over a clean project keeps nothing; over new work it keeps that.
    win().load_demo();
    EXPECT_EQ(journal.kept_files().size(), 1);
    doc().add_to_selected("p");
    const QString demo_work = text_of_page();
    win().load_demo();
    // The kept file is written by the journal's writer process.
    wait_until([&] {
        const QStringList kept = journal.kept_files();
        QFile written(kept.value(1));
        return kept.size() == 2 && written.open(QIODevice::ReadOnly) && QString::fromUtf8(written.readAll()) == demo_work;
    });
    ASSERT_EQ(journal.kept_files().size(), 2);
    EXPECT_EQ(text_of_file(journal.kept_files()[1]), demo_work);
    EXPECT_TRUE(dialogs().boxes.empty());

    // Undone back to the first work and saved: that file goes. The second
    // work now exists nowhere else (the history below it changed): its file stays.
    while (text_of_page() != work) doc().undo_stack()->undo();
    doc().mark_clean();
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(first_path); }));
    ASSERT_EQ(journal.kept_files().size(), 1);
    EXPECT_EQ(text_of_file(journal.kept_files()[0]), demo_work);
    journal.close();
}

TEST_F(RecoveryTest, NoSetsTheJournalAsideAndStartTidiesTheFolder) {
    const QString left = file("journal-1-1.brick");
    write_text_file_atomically(left.toStdString(), demo_text(catalogue()));
    leave_stale_lock(left + ".lock");
    // Set aside 31 and 29 days ago; a killed write's temporary file; a lock without its journal.
    QDir().mkpath(declined_folder(dir_.path()));
    const QString old_declined = declined_folder(dir_.path()) + "/journal-old.brick";
    const QString recent_declined = declined_folder(dir_.path()) + "/journal-recent.brick";
    write_text_file_atomically(old_declined.toStdString(), "{}");
    write_text_file_atomically(recent_declined.toStdString(), "{}");
    age(old_declined, 31 * 86400);
    age(recent_declined, 29 * 86400);
    const QString temp = file(".journal-5-5.brick.tovani-save-1234-00000000000000ab");
    write_text_file_atomically(temp.toStdString(), "half");
    age(temp, 60);
    leave_stale_lock(file("journal-6-6.brick.lock"));

    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {false};
    EXPECT_FALSE(offer_recovery(doc(), journal, dialogs(), &win()));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_TRUE(dialogs().boxes[0].text.contains(QStringLiteral("选「否」：这份作品不会马上删掉")));
    EXPECT_TRUE(dialogs().boxes[0].text.contains(QDir::toNativeSeparators(declined_folder(dir_.path()))));

    const QString aside = declined_folder(dir_.path()) + "/journal-1-1.brick";
    EXPECT_EQ(text_of_file(aside), QString::fromStdString(demo_text(catalogue())));
    EXPECT_GT(QFileInfo(aside).lastModified(), QDateTime::currentDateTime().addSecs(-60)) << "its 30 days start now";
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_FALSE(QFile::exists(left + ".lock"));
    EXPECT_FALSE(QFile::exists(old_declined));
    EXPECT_TRUE(QFile::exists(recent_declined));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(file("journal-6-6.brick.lock")));
    EXPECT_TRUE(doc().root().slots.at("body").empty());
}

// Work whose blocks need an extension that is not loaded is not held back:
// the question says so in plain words, and the bricks come back as they are,
// to work again once the extension is loaded. A project file with them is
// still refused, naming the type.
TEST_F(RecoveryTest, WorkWithBlocksOfAnExtensionNotLoadedIsOfferedWithANoteAndKeptAsItIs) {
    const std::string with_card = R"({"btype": "page", "props": {}, "slots": {"body": [)"
                                  R"({"btype": "card", "props": {"title": "卡片"}, "slots": {"content": [{"btype": "h2"}]}},)"
                                  R"({"btype": "p", "props": {"text": "你好"}}]}})";
    const QString left = file("journal-4-4.brick");
    write_text_file_atomically(left.toStdString(), with_card);

    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {true};
    EXPECT_TRUE(offer_recovery(doc(), journal, dialogs(), &win()));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].kind, "question");
    EXPECT_TRUE(dialogs().boxes[0].text.contains(
        QStringLiteral("这份作品用到了扩展积木：card，定义它们的扩展现在没有加载。恢复以后这些积木原样留着")))
        << dialogs().boxes[0].text.toStdString();
    const BrickIds& body = *doc().root().slot("body");
    ASSERT_EQ(body.size(), 2u);
    const Brick& card = doc_at(body[0]);
    EXPECT_EQ(card.btype, "card");
    EXPECT_EQ(*card.prop("title"), "卡片");
    ASSERT_NE(card.slot("content"), nullptr);
    ASSERT_EQ(card.slot("content")->size(), 1u);
    EXPECT_EQ(doc_at(card.slot("content")->at(0)).btype, "h2");
    EXPECT_EQ(doc_at(card.slot("content")->at(0)).parent, body[0]);
    EXPECT_EQ(*doc_at(body[1]).prop("text"), "你好");
    settle();
    // The journal goes on with the bricks as they are.
    journal.write_now();
    EXPECT_NE(read_text_file(journal.path().toStdString()).find(R"("title": "卡片")"), std::string::npos);

    // The same blocks in a project: the message names the type; tree and file stay.
    const QString project = file("card.brick");
    write_text_file_atomically(project.toStdString(), with_card);
    const QString before = text_of_page();
    win().open_path(project);
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[1].text,
              QString::fromUtf8("这个工程用到了扩展积木：card。请先在「🧩 扩展」里加载定义它的扩展，再打开。"));
    EXPECT_EQ(text_of_page(), before);
    EXPECT_EQ(text_of_file(project).toStdString(), with_card);
    EXPECT_EQ(unknown_block_types(catalogue(), R"({"btype":"page","slots":{"a":[{"btype":"x"},{"btype":"card"},{"btype":"x"}]}})"),
              (std::vector<std::string>{"x", "card"}));
    journal.close();
}

// A process that stands for another running editor until it is ended.
class StandIn {
public:
    StandIn() : pid_(fork()) {
        if (pid_ == 0)
            for (;;) pause();
    }
    ~StandIn() {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ProcessStart start() const { return {pid_, process_start_ticks(pid_).value_or(0)}; }

private:
    pid_t pid_;
};

// A journal whose lock is missing (the folder was full when its editor
// started, or the lock file was removed) or cannot be read is still never
// offered while the editor its name names runs: the same process id with
// the same start. A process id used again by another program does not count.
TEST_F(RecoveryTest, ALiveEditorsJournalIsNeverOfferedEvenWithoutItsLock) {
    // This editor's own second document, whose lock file goes missing.
    Document other(catalogue());
    other.add_to_selected("h1");
    RecoveryJournal running(other, dir_.path());
    ASSERT_TRUE(written(running));
    ASSERT_TRUE(QFile::remove(running.path() + ".lock"));
    const std::string running_text = read_text_file(running.path().toStdString());
    {
        RecoveryJournal journal(doc(), dir_.path());
        EXPECT_FALSE(offer_recovery(doc(), journal, dialogs(), &win()));
        EXPECT_TRUE(dialogs().boxes.empty()) << dialogs().boxes[0].text.toStdString();
        EXPECT_EQ(read_text_file(running.path().toStdString()), running_text);
        journal.close();
    }
    running.close();

    const StandIn editor;
    ProcessStart ended;
    {
        const StandIn gone;
        ended = gone.start();
    }
    const ProcessStart live = editor.start();
    ASSERT_GT(live.start_ticks, 0u);
    const long long now_ms = QDateTime::currentMSecsSinceEpoch();
    const std::string pid = std::to_string(live.pid);
    struct Case {
        const char* what;
        std::string name;
        bool lock_is_a_folder;
        bool offered;
    };
    const Case cases[] = {
        {"running, no lock", journal_file_name(live, now_ms, 0, ".brick"), false, false},
        {"running, a lock that cannot be read", journal_file_name(live, now_ms, 0, ".brick"), true, false},
        {"running, named by an earlier editor", "journal-" + pid + "-" + std::to_string(now_ms) + "-0.brick", false, false},
        {"its id used again", journal_file_name({live.pid, live.start_ticks + 1}, now_ms, 0, ".brick"), false, true},
        {"its id used again, named by an earlier editor", "journal-" + pid + "-1000-0.brick", false, true},
        {"ended", journal_file_name(ended, now_ms, 0, ".brick"), false, true},
    };
    const TestBrick work = page_with("h2");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = file(QString::number(n++));
        QDir().mkpath(folder);
        const QString left = folder + "/" + QString::fromStdString(c.name);
        write_text_file_atomically(left.toStdString(), scratch_text(work));
        if (c.lock_is_a_folder) QDir().mkpath(left + ".lock");
        dialogs() = ScriptedDialogs();
        RecoveryJournal journal(doc(), folder);
        offer_recovery(doc(), journal, dialogs(), &win());
        EXPECT_EQ(dialogs().boxes.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(QFile::exists(left), !c.offered) << "declined, it is set aside; else it stays untouched";
        journal.close();
    }
}

// Two pieces of work left in the same minute: each question names its own.
TEST_F(RecoveryTest, EachOfferNamesItsWork) {
    TestBrick site = make(catalogue(), "page");
    add(site, "body", make(catalogue(), "p"));
    add(site, "body", make(catalogue(), "h1", {{"text", "我的小站"}}));
    add(site, "body", make(catalogue(), "button"));
    TestBrick diary = make(catalogue(), "page");
    add(diary, "body", make(catalogue(), "p", {{"text", "今天我们去公园玩了，看到了很多很多的花和小鸟"}}));
    write_text_file_atomically(file("journal-1-1.brick").toStdString(), scratch_text(site));
    write_text_file_atomically(file("journal-2-2.brick").toStdString(), scratch_text(make(catalogue(), "page")));
    write_text_file_atomically(file("journal-3-3.brick").toStdString(), scratch_text(diary));
    // Left in the same minute of today.
    for (const char* name : {"journal-1-1.brick", "journal-2-2.brick", "journal-3-3.brick"}) {
        QFile left(file(name));
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        left.setFileTime(QDateTime(QDate::currentDate(), QTime(12, 34)), QFileDevice::FileModificationTime);
    }

    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {false, false, false};
    EXPECT_FALSE(offer_recovery(doc(), journal, dialogs(), &win()));
    ASSERT_EQ(dialogs().boxes.size(), 3u);
    const QString when = QStringLiteral("12:34");
    QStringList lines;
    for (const Box& box : dialogs().boxes) lines << box.text.section('\n', 1, 1);
    lines.sort();
    const QString prefix = QStringLiteral("（") + when + QStringLiteral(" 的作品：");
    EXPECT_EQ(lines, QStringList({prefix + QStringLiteral("大标题「我的小站」等 3 块积木）"),
                                  prefix + QStringLiteral("段落「今天我们去公园玩了，看到了很多很多的花和…」，共 1 块积木）"),
                                  prefix + QStringLiteral("空白页面，还没有积木）")}));
    journal.close();
}

// 🗑 清空 over unsaved work keeps it like an open does: a close afterwards
// loses nothing, and Ctrl+Z brings it back.
TEST_F(RecoveryTest, ClearOverUnsavedWorkKeepsIt) {
    RecoveryJournal journal(doc(), dir_.path());
    connect_journal(win(), journal);
    doc().add_to_selected("h1");
    ASSERT_TRUE(written(journal));
    const QString work = text_of_page();
    const QString first_path = journal.path();

    dialogs().answers = {true};
    win().clear();
    EXPECT_EQ(journal.kept_files(), QStringList{first_path});
    EXPECT_NE(journal.path(), first_path);
    EXPECT_EQ(win().hint()->text(), QString::fromUtf8(KEPT_WORK_NOTE));
    journal.close();
    EXPECT_EQ(text_of_file(first_path), work);
    doc().undo_stack()->undo();
    EXPECT_EQ(text_of_page(), work);
}

// The journal remembers the project's file; restored, the work goes on with
// it and Ctrl+S writes there, unless the file is gone or cannot be written
// (then Ctrl+S asks for a name, as for new work).
TEST_F(RecoveryTest, RestoredWorkKeepsItsProjectFile) {
    const QString project = file("ro/作品.brick");
    QDir().mkpath(file("ro"));
    write_project_file(project.toStdString(), scratch(), *page_with("h1"));
    std::string left_text;
    {
        RecoveryJournal journal(doc(), file("first"));
        connect_journal(win(), journal);
        // Opened as `tovani 作品.brick` from a terminal: the journal keeps the whole path.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(file("ro"));
        win().open_path(QStringLiteral("作品.brick"));
        QDir::setCurrent(cwd);
        doc().add_to_selected("p");
        ASSERT_TRUE(written(journal));
        EXPECT_EQ(remembered_project_file(journal.path().toStdString()), project.toStdString());
        left_text = read_text_file(journal.path().toStdString());
        journal.close();
    }
    const std::string work = page_text();

    enum Change { None, Removed, AFolder, ReadOnly };
    struct Case {
        const char* what;
        Change change;
        bool resumed;
    };
    const Case cases[] = {
        {"there", None, true},
        {"read-only", ReadOnly, false},
        {"gone", Removed, false},
        {"a folder now", AFolder, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh start: no file, nothing asked yet.
        dialogs() = ScriptedDialogs();
        dialogs().answers = {true};
        win().clear();
        doc().start_fresh();
        dialogs() = ScriptedDialogs();
        const QString folder = file("left-" + QString::number(n++));
        QDir().mkpath(folder);
        write_text_file_atomically((folder + "/journal-7-7.brick").toStdString(), left_text);
        if (c.change == ReadOnly) {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(file("ro").toUtf8().constData(), file("ro").toUtf8().constData(), nullptr, MS_BIND, nullptr) != 0) {
                std::cerr << "no private mounts here, the read-only case is left out\n";
                continue;
            }
            ASSERT_EQ(mount("none", file("ro").toUtf8().constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        }
        if (c.change == Removed) QFile::remove(project);
        if (c.change == AFolder) QDir().mkpath(project);

        RecoveryJournal journal(doc(), folder);
        connect_journal(win(), journal);
        dialogs().answers = {true};
        EXPECT_TRUE(offer_left_work(win(), journal));
        ASSERT_EQ(dialogs().boxes.size(), 1u);
        EXPECT_TRUE(dialogs().boxes[0].text.contains(QStringLiteral("\n工程文件：") + project))
            << dialogs().boxes[0].text.toStdString();
        EXPECT_EQ(page_text(), work);
        EXPECT_TRUE(doc().is_modified());
        EXPECT_EQ(win().current_file(), c.resumed ? project : QString());
        EXPECT_EQ(journal.project_file(), project) << "remembered for the next start all the same";

        win().save();
        if (c.resumed) {
            EXPECT_EQ(dialogs().boxes.size(), 1u) << "no chooser, no box";
            EXPECT_TRUE(dialogs().last_initial_name.isEmpty());
            EXPECT_EQ(read_text_file(project.toStdString()), work);
            EXPECT_FALSE(doc().is_modified());
        } else {
            EXPECT_EQ(dialogs().last_initial_name, QStringLiteral("我的网页.brick")) << "asked for a name";
            EXPECT_TRUE(doc().is_modified());
        }
        journal.close();
        if (c.change == ReadOnly) umount2(file("ro").toUtf8().constData(), MNT_DETACH);
    }
}

// The journal folder on a small file system of its own (a private mount
// namespace): full, then read-only.
TEST_F(RecoveryTest, AFullOrReadOnlyJournalFolderShowsALastingWarningAndStillOffers) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mounts here (needs CAP_SYS_ADMIN): " << std::strerror(errno);
    const QString folder = file("small");
    QDir().mkpath(folder);
    ASSERT_EQ(mount("tmpfs", folder.toUtf8().constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    // An earlier editor's work, waiting to be offered.
    const QString left = folder + "/journal-8-8.brick";
    write_text_file_atomically(left.toStdString(), demo_text(catalogue()));
    leave_stale_lock(left + ".lock");
    {
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    RecoveryJournal journal(doc(), folder);
    connect_journal(win(), journal);
    doc().add_to_selected("h1");
    QSignalSpy trouble(&journal, &RecoveryJournal::troubleChanged);
    ASSERT_TRUE(trouble.wait(LONG_WAIT_MS));
    EXPECT_TRUE(win().warning()->isVisible());
    EXPECT_EQ(win().warning()->text(), QStringLiteral("自动保存失败：磁盘已满，请先保存工程"));
    breathe(1000);
    EXPECT_TRUE(win().warning()->isVisible()) << "the warning lasts";

    // Space again: the next try writes and the warning goes.
    QFile::remove(folder + "/filler");
    ASSERT_TRUE(trouble.wait(LONG_WAIT_MS));
    EXPECT_FALSE(win().warning()->isVisible());
    EXPECT_TRUE(QFile::exists(journal.path()));
    doc().start_fresh();  // saved, say: the file goes
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(journal.path()); }));

    // Read-only: the warning says so, and the offer works from what it reads.
    ASSERT_EQ(mount("none", folder.toUtf8().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    doc().add_to_selected("p");
    ASSERT_TRUE(trouble.wait(LONG_WAIT_MS));
    EXPECT_EQ(win().warning()->text(), QStringLiteral("自动保存失败：磁盘是只读的，请先保存工程"));

    doc().start_fresh();
    RecoveryJournal second(doc(), folder);
    dialogs().answers = {true};
    EXPECT_TRUE(offer_recovery(doc(), second, dialogs(), &win()));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_TRUE(dialogs().boxes[0].text.contains(QStringLiteral("恢复文件夹现在写不进去（磁盘是只读的）")))
        << dialogs().boxes[0].text.toStdString();
    EXPECT_EQ(text_of_page(), QString::fromStdString(demo_text(catalogue())));
    EXPECT_TRUE(QFile::exists(left));
    journal.close();
    second.close();
    umount2(folder.toUtf8().constData(), MNT_DETACH);
    doc().start_fresh();
    win().show_warning(QString());
}

}  // namespace
}  // namespace tovani::testing

int main(int argc, char** argv) { tovani::testing::run_editor_tests(argc, argv); }
