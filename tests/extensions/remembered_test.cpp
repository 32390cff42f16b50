// Extensions remembered by the editor: a project or a left journal that
// needs one which is not loaded asks to load it again, then opens.

#include <QDir>
#include <QTemporaryDir>

#include "editor/core/catalogue.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/recovery/recovery_offer.h"
#include "editor/window/remembered_load.h"
#include "panel_support.h"

#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {
namespace {

const QString kGood = QStringLiteral(TOVANI_EXT_FIXTURES "/good.py");

// As after a restart: nothing loaded, a fresh page, no boxes yet.
void forget_loaded_extensions() {
    remove_added_types(catalogue());
    doc().start_fresh();
    dialogs() = ScriptedDialogs();
}

TEST_F(PanelTest, ARememberedExtensionIsOfferedForAProjectOrAJournalThatNeedsIt) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    win().extensions().memory().set_folder(data.filePath("extensions"));
    dialogs().open_paths = {kGood};
    dialogs().answers = {true};
    panel().import_ext_file();
    doc().add_to_selected("card");
    const std::string with_card = project_text(doc().bricks(), doc().root());
    const QString project = data.filePath("card.brick");
    write_text_file_atomically(project.toStdString(), with_card);
    const std::string fresh = project_text(scratch(), *make(catalogue(), "page"));

    // Declined: the message names the type and the extension; nothing changes.
    forget_loaded_extensions();
    dialogs().answers = {false};
    win().open_path(project);
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[0].title, "扩展安全确认");
    EXPECT_TRUE(dialogs().boxes[0].text.contains("来源：本地文件：" + kGood));
    EXPECT_EQ(dialogs().boxes[1].text, "这个工程用到了扩展积木：card。定义它们的扩展没有加载：\n本地文件：" + kGood +
                                           "\n\n加载以后才能打开。");
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), fresh);

    // Trusted: loaded again, then opened.
    dialogs().answers = {true};
    win().open_path(project);
    EXPECT_EQ(dialogs().boxes.size(), 3u);
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), with_card);
    EXPECT_NE(catalogue().find("card"), nullptr);

    // A left journal with the same blocks, at the next start.
    forget_loaded_extensions();
    const QString recovery = data.filePath("recovery");
    QDir().mkpath(recovery);
    write_text_file_atomically((recovery + "/journal-1-1.brick").toStdString(), with_card);
    RecoveryJournal journal(doc(), recovery);
    dialogs().answers = {true, true};
    EXPECT_TRUE(offer_recovery(doc(), journal, dialogs(), &win(), [](const std::vector<std::string>& types) {
        return load_extensions_for(types, win().extensions(), dialogs(), &win());
    }));
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[0].title, "扩展安全确认");
    EXPECT_EQ(dialogs().boxes[1].title, "恢复作品");
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), with_card);
    journal.close();
    forget_loaded_extensions();
}

}  // namespace
}  // namespace tovani::testing
