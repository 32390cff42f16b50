// The recovery journal and the offer at start, on the running editor of the
// test program (kills and stalls of whole editors are in tests/watchdog).
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <QLabel>
#include <QLockFile>

#include "editor/projects/demo_page.h"
#include "editor/projects/unknown_types.h"
#include "editor/recovery/recovery_folder.h"
#include "editor/window/editor_main.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/recovery/recovery_offer.h"
#include "editor_harness.h"

#include <QDateTime>
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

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
    EXPECT_EQ(read_text_file(journal.path().toStdString()), project_text(*doc().root_brick()));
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
    EXPECT_EQ(read_text_file(journal.path().toStdString()), project_text(*doc().root_brick()));
    doc().mark_clean();
    journal.close();
    EXPECT_FALSE(QFile::exists(journal.path()));
}

TEST_F(RecoveryTest, LeftWorkIsOfferedNewestFirstNoSetsItAsideAndYesRestoresIt) {
    // Two editors that died (no live lock), one file that cannot be read, and
    // the journal of a second editor that is running.
    write_text_file_atomically(file("journal-1-1.brick").toStdString(), project_text(*build_demo_tree(builtin_catalogue())));
    BrickPtr small = Brick::create(builtin_catalogue(), "page");
    small->append_child("body", Brick::create(builtin_catalogue(), "p"));
    write_text_file_atomically(file("journal-2-2.brick").toStdString(), project_text(*small));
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
    EXPECT_EQ(journal.path(), file("journal-1-1.brick"));
    EXPECT_FALSE(QFile::exists(file("journal-3-3.brick")));
    EXPECT_EQ(QDir(dir_.path()).entryList({"journal-3-3.brick.unreadable-*"}).size(), 1);
    EXPECT_EQ(project_text(*doc().root_brick()), project_text(*build_demo_tree(builtin_catalogue())));
    // The running editor's file is not another editor's to take.
    EXPECT_TRUE(QFile::exists(running.path()));
    running.close();
}

TEST_F(RecoveryTest, YesRestoresAsUnsavedWorkAndKeepsTheFileUntilASave) {
    const QString left = file("journal-9-9.brick");
    write_text_file_atomically(left.toStdString(), project_text(*build_demo_tree(builtin_catalogue())));
    RecoveryJournal journal(doc(), dir_.path());
    dialogs().answers = {true};
    EXPECT_TRUE(offer_recovery(doc(), journal, dialogs(), &win()));
    EXPECT_EQ(project_text(*doc().root_brick()), project_text(*build_demo_tree(builtin_catalogue())));
    EXPECT_TRUE(doc().is_modified());
    EXPECT_EQ(journal.path(), left);
    breathe(800);
    EXPECT_TRUE(QFile::exists(left));
    doc().mark_clean();  // a write still running is waited for, then the file goes
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(left); }));
}

QString text_of(const Brick& root) { return QString::fromStdString(project_text(root)); }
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
    const QString work = text_of(*doc().root_brick());
    const QString first_path = journal.path();

    BrickPtr other = Brick::create(catalogue(), "page");
    other->append_child("body", Brick::create(catalogue(), "h2"));
    write_text_file_atomically(file("other.brick").toStdString(), project_text(*other));
    win().open_path(file("other.brick"));
    ASSERT_TRUE(wait_until([&] { return text_of(*doc().root_brick()) == text_of(*other); }));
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
    const QString demo_work = text_of(*doc().root_brick());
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
    while (text_of(*doc().root_brick()) != work) doc().undo_stack()->undo();
    doc().mark_clean();
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(first_path); }));
    ASSERT_EQ(journal.kept_files().size(), 1);
    EXPECT_EQ(text_of_file(journal.kept_files()[0]), demo_work);
    journal.close();
}

TEST_F(RecoveryTest, NoSetsTheJournalAsideAndStartTidiesTheFolder) {
    const QString left = file("journal-1-1.brick");
    write_text_file_atomically(left.toStdString(), project_text(*build_demo_tree(catalogue())));
    leave_stale_lock(left + ".lock");
    // Set aside 31 and 29 days ago; a killed write's temporary file; a lock without its journal.
    QDir().mkpath(declined_folder(dir_.path()));
    const QString old_declined = declined_folder(dir_.path()) + "/journal-old.brick";
    const QString recent_declined = declined_folder(dir_.path()) + "/journal-recent.brick";
    write_text_file_atomically(old_declined.toStdString(), "{}");
    write_text_file_atomically(recent_declined.toStdString(), "{}");
    age(old_declined, 31 * 86400);
    age(recent_declined, 29 * 86400);
    const QString temp = file(".journal-5-5.brick.tmp-1234");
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
    EXPECT_EQ(text_of_file(aside), text_of(*build_demo_tree(catalogue())));
    EXPECT_GT(QFileInfo(aside).lastModified(), QDateTime::currentDateTime().addSecs(-60)) << "its 30 days start now";
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_FALSE(QFile::exists(left + ".lock"));
    EXPECT_FALSE(QFile::exists(old_declined));
    EXPECT_TRUE(QFile::exists(recent_declined));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(file("journal-6-6.brick.lock")));
    EXPECT_TRUE(doc().tree().root_brick()->slots.at("body").empty());
}

TEST_F(RecoveryTest, WorkWithBlocksOfAnExtensionNotLoadedStaysAndTheTypeIsNamed) {
    const std::string with_card =
        R"({"btype": "page", "props": {}, "slots": {"body": [{"btype": "card", "props": {}, "slots": {}}]}})";
    const QString left = file("journal-4-4.brick");
    write_text_file_atomically(left.toStdString(), with_card);
    const QString message = QString::fromUtf8("这个工程用到了扩展积木：card。请先在「🧩 扩展」里加载定义它的扩展，再打开。");

    RecoveryJournal journal(doc(), dir_.path());
    EXPECT_FALSE(offer_recovery(doc(), journal, dialogs(), &win()));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_TRUE(dialogs().boxes[0].text.endsWith(message)) << dialogs().boxes[0].text.toStdString();
    // Kept where it is, offered again at the next start.
    EXPECT_EQ(text_of_file(left).toStdString(), with_card);
    EXPECT_EQ(QDir(dir_.path()).entryList({"journal-4-4*"}, QDir::Files | QDir::Hidden),
              QStringList{"journal-4-4.brick"});

    // The same project opened: the message names the type; tree and file stay.
    doc().add_to_selected("h1");
    const QString before = text_of(*doc().root_brick());
    win().open_path(left);
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[1].text, message);
    EXPECT_EQ(text_of(*doc().root_brick()), before);
    EXPECT_EQ(text_of_file(left).toStdString(), with_card);
    EXPECT_EQ(unknown_block_types(catalogue(), R"({"btype":"page","slots":{"a":[{"btype":"x"},{"btype":"card"},{"btype":"x"}]}})"),
              (std::vector<std::string>{"x", "card"}));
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
    write_text_file_atomically(left.toStdString(), project_text(*build_demo_tree(catalogue())));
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
    EXPECT_EQ(text_of(*doc().root_brick()), text_of(*build_demo_tree(catalogue())));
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
