// The parts of a journal that need no window: its name, which says whose it
// is; its text, which remembers the project file; and the words that name
// the work in the offer.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <unistd.h>

#include "editor/core/brick.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "editor/recovery/journal_file.h"
#include "editor/recovery/journal_name.h"
#include "editor/recovery/work_summary.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

BrickPtr brick(const std::string& btype, const std::string& text = {}) {
    BrickPtr b = Brick::create(builtin_catalogue(), btype);
    if (!text.empty()) b->props.set("text", text);
    return b;
}

TEST(JournalName, NamesTheWriterByItsProcessAndItsStart) {
    const ProcessStart self = this_process();
    ASSERT_GT(self.start_ticks, 0u) << "/proc shows this process";
    const ProcessStart other_start{self.pid, self.start_ticks + 1};
    const long long now_ms = QDateTime::currentMSecsSinceEpoch();
    const std::string pid = std::to_string(self.pid);
    struct Case {
        std::string name;
        JournalWriter writer;
    };
    const Case cases[] = {
        {journal_file_name(self, now_ms, 0, ".brick"), JournalWriter::Running},
        // The same process id, started at another time: another program has it now.
        {journal_file_name(other_start, now_ms, 0, ".brick"), JournalWriter::Gone},
        // Names of earlier editors carry no start: a process that started
        // after the name was taken is not the writer.
        {"journal-" + pid + "-" + std::to_string(now_ms) + "-0.brick", JournalWriter::Running},
        {"journal-" + pid + "-1000-0.brick", JournalWriter::Gone},
        {"journal-1-1.brick", JournalWriter::Unnamed},
        {"journal-0-5-6-7.brick", JournalWriter::Unnamed},
        {"journal-99999999999-5-6-7.brick", JournalWriter::Unnamed},
        {"journal--5-6-7.brick", JournalWriter::Unnamed},
        {"notes.brick", JournalWriter::Unnamed},
    };
    for (const Case& c : cases) EXPECT_EQ(journal_writer(c.name), c.writer) << c.name;
    EXPECT_FALSE(process_start_ticks(0).has_value());
}

TEST(JournalText, RemembersTheProjectFileAndStillReadsAsAProject) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BrickPtr root = brick("page");
    root->append_child("body", brick("h1", "我的小站"));
    // A brick whose own property has the member's name fools nothing.
    BrickPtr tricky = brick("p");
    tricky->props.set("project_file", "/不是/这个.brick");
    root->append_child("functions", brick("define-func"));
    root->slot("functions")->at(0)->props.set("project_file", "/也不是.brick");
    root->append_child("body", tricky);
    const std::string path = dir.filePath("journal.brick").toStdString();

    // Work without a file: a plain project text, as earlier editors wrote.
    EXPECT_EQ(journal_text(*root, ""), project_text(*root));
    write_journal_file(path, *root, "");
    EXPECT_EQ(remembered_project_file(path), "");

    for (const std::string project : {"/home/小明/作品.brick", "/tmp/a \"引号\" \\ 反斜杠\n换行.brick"}) {
        SCOPED_TRACE(project);
        write_journal_file(path, *root, project);
        EXPECT_EQ(remembered_project_file(path), project);
        EXPECT_EQ(project_text(*read_project_file(builtin_catalogue(), path)), project_text(*root));
    }
    // Cut short, or not a journal at all: no file is remembered.
    const std::string text = read_text_file(path);
    write_text_file_atomically(path, text.substr(0, text.size() - 3));
    EXPECT_EQ(remembered_project_file(path), "");
    EXPECT_EQ(remembered_project_file(dir.filePath("missing.brick").toStdString()), "");
}

TEST(WorkSummary, NamesTheFirstHeadingOrTextAndCountsTheBricks) {
    const auto page = [](std::vector<BrickPtr> body) {
        BrickPtr root = brick("page");
        for (BrickPtr& b : body) root->append_child("body", std::move(b));
        return root;
    };
    BrickPtr nested = brick("div");
    nested->append_child("body", brick("h2", "里面的标题"));
    BrickPtr styled = brick("p", "第一段");
    styled->append_child("style", brick("bold"));
    struct Case {
        const char* what;
        BrickPtr root;
        std::string words;
    };
    const Case cases[] = {
        {"empty", page({}), "空白页面，还没有积木"},
        {"one heading", page({brick("h1", "我的小站")}), "大标题「我的小站」，共 1 块积木"},
        {"a heading after texts wins", page({brick("p", "你好"), brick("button"), brick("h3", "小节")}),
         "小标题「小节」等 3 块积木"},
        {"a heading inside another brick, in page order", page({brick("p", "前言"), std::move(nested)}),
         "中标题「里面的标题」等 3 块积木"},
        {"no heading: the first text", page({brick("br"), std::move(styled)}), "段落「第一段」等 3 块积木"},
        {"a blank heading does not count", page({brick("h1", " \u3000 "), brick("p", "正文")}),
         "段落「正文」等 2 块积木"},
        {"no text at all", page({brick("br"), brick("hr")}), "2 块积木"},
        {"long and spread out", page({brick("p", "今天我们去公园玩了，\n\n看到了很多很多的花和小鸟，真开心")}),
         "段落「今天我们去公园玩了， 看到了很多很多的花…」，共 1 块积木"},
        {"a brick of a type not loaded", page({Brick::create_unknown("card")}), "1 块积木"},
    };
    for (const Case& c : cases) EXPECT_EQ(work_summary(builtin_catalogue(), *c.root), c.words) << c.what;
}

}  // namespace
}  // namespace tovani::testing
