// The recovery journal and the offer at start, on the running editor of the
// test program (kills and stalls of whole editors are in tests/watchdog).
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/projects/demo_page.h"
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
        return spy.wait(5000);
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
    EXPECT_LT(journal.last_snapshot_ms(), 50.0);

    // A save: the page is what is on disk, the journal goes.
    doc().mark_clean();
    breathe(300);
    EXPECT_FALSE(QFile::exists(journal.path()));

    // Edited and undone back to the saved state: nothing to recover either.
    doc().add_to_selected("p");
    ASSERT_TRUE(written(journal));
    doc().undo_stack()->undo();
    breathe(300);
    EXPECT_FALSE(QFile::exists(journal.path()));

    // A close with unsaved work keeps it; a clean close leaves nothing.
    doc().add_to_selected("p");
    journal.close();
    EXPECT_EQ(read_text_file(journal.path().toStdString()), project_text(*doc().root_brick()));
    doc().mark_clean();
    journal.close();
    EXPECT_FALSE(QFile::exists(journal.path()));
}

TEST_F(RecoveryTest, LeftWorkIsOfferedNewestFirstNoDeletesItAndYesRestoresIt) {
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
    // asked about newest first: "否" deletes the newer, "是" restores the older.
    ASSERT_EQ(dialogs().boxes.size(), 3u);
    EXPECT_EQ(dialogs().boxes[0].kind, "error");
    EXPECT_EQ(dialogs().boxes[0].title, "恢复失败");
    EXPECT_TRUE(dialogs().boxes[1].text.startsWith(QString::fromUtf8(RECOVERY_QUESTION)));
    EXPECT_FALSE(QFile::exists(file("journal-2-2.brick")));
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
    doc().mark_clean();
    breathe(300);
    EXPECT_FALSE(QFile::exists(left));
}

}  // namespace
}  // namespace tovani::testing

int main(int argc, char** argv) { tovani::testing::run_editor_tests(argc, argv); }
