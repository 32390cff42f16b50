// Toolbar commands: clear, save and open, preview and export, the sample page.
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include "editor/ui/callback_guard.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/window/editor_main.h"
#include "editor/projects/text_file.h"
#include "tests/support/scratch_bricks.h"
#include "ui_support.h"
#include "editor/generator/page_generator.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

// Reads the whole file as raw bytes, so comparisons see exactly what was written; a failed open is
// reported with the path, and the caller's comparison then fails against what little was read.
std::string file_bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().toStdString();
}

// Each test writes its files into its own temporary directory, which goes away with the fixture;
// path joins a UTF-8 name onto it.
class CommandsTest : public UiTest {
protected:
    QTemporaryDir dir;
    QString path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }

    // A small tree with nesting in several slots.
    void build_sample() {
        // Builds a div with bold in its style slot, then a button with alert in its onclick slot,
        // then a define-anim. The button is body_child(1) because it was added second. Its text is
        // set and it is selected last, so tests can check whether the selection survives.
        const BrickId page = doc().root_id();
        doc().add_to_slot(page, "body", "div");
        doc().add_to_slot(body_child(0), "style", "bold");
        doc().add_to_slot(page, "body", "button");
        doc().add_to_slot(body_child(1), "onclick", "alert");
        doc().add_to_slot(page, "animations", "define-anim");
        doc().set_prop(body_child(1), "text", "按我", Document::PropEdit::Choice);
        doc().select(body_child(1));
    }
};

// A refused clear must leave the tree, the selection, the page and the drawn cards alone; only an
// accepted one gives a new page root with the default props and an empty body.
TEST_F(CommandsTest, ClearAsksAndOnlyYesEmptiesThePage) {
    build_sample();
    const BrickId old_root = doc().root_id();
    const std::string old_page = pages().page();
    QPointer<CardFrame> drawn = card_titled(QStringLiteral("我的页面"));

    // The scripted confirmation box takes its answers from this list; false is the user saying no.
    dialogs().answers = {false};
    win().clear();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("清空"));
    EXPECT_EQ(dialogs().boxes[0].text, QStringLiteral("确定把页面清空吗？"));
    settle();
    EXPECT_EQ(doc().root_id(), old_root);
    EXPECT_EQ(doc().selected_id(), body_child(1));
    EXPECT_EQ(pages().page(), old_page);
    // The QPointer turns null if its card is deleted, so a live pointer shows the stage was not
    // redrawn.
    EXPECT_FALSE(drawn.isNull());

    dialogs().answers = {true};
    win().clear();
    // After the accepted clear, the root id must differ from the old one and the new root is
    // selected; exactly one card remains, the page's own.
    const Brick& fresh = doc().root();
    EXPECT_NE(fresh.id, old_root);
    EXPECT_EQ(doc().selected_id(), fresh.id);
    EXPECT_EQ(*fresh.prop("bgcolor"), "#ffffff");
    EXPECT_EQ(*fresh.prop("bgimage"), "");
    EXPECT_TRUE(fresh.slot("body")->empty());
    EXPECT_EQ(cards().size(), 1);
}

TEST_F(CommandsTest, SavingThenOpeningGivesTheSameTree) {
    build_sample();
    // The text form is taken before saving, so the reopened tree is compared byte for byte with
    // what was actually written.
    const std::string saved_form = project_text(doc().bricks(), doc().root());
    dialogs().save_paths = {path("工程.brick")};
    win().save_project();
    EXPECT_EQ(dialogs().last_filters, QStringList({QStringLiteral("Tovani 工程 (*.brick)"), QStringLiteral("所有文件 (*)")}));
    EXPECT_EQ(dialogs().last_suffix, QStringLiteral("brick"));
    EXPECT_EQ(dialogs().last_initial_name, QStringLiteral("我的网页.brick"));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("保存成功"));
    EXPECT_EQ(dialogs().boxes[0].text, QStringLiteral("工程已保存到：\n") + path("工程.brick"));

    // The clear in between needs a yes, otherwise the open would land on the same tree and prove
    // nothing.
    dialogs().answers = {true};
    win().clear();
    dialogs().open_paths = {path("工程.brick")};
    win().open_project();
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), saved_form);
    EXPECT_EQ(doc().selected_id(), doc().root_id());
    EXPECT_NE(card_titled(QStringLiteral("按钮")), nullptr);
    // The page made with the opening is the opened tree's, in the pane too.
    EXPECT_EQ(pages().page(), generate_page(doc().bricks(), doc().root(), catalogue()));
    EXPECT_EQ(page_html(), pages().page());
    EXPECT_NE(pages().page().find("按我"), std::string::npos);
}

// Ctrl+S writes to the project's file once it has one, with no chooser and no
// box; the title names the file; the toolbar button still asks.
TEST_F(CommandsTest, CtrlSSavesToTheOpenedFile) {
    // Key clicks only reach an active window. The ASSERT returns from the lambda alone, so the
    // test goes on even if activation fails.
    const auto ctrl_s = [] {
        ASSERT_TRUE(activate_window());
        QTest::keyClick(&win(), Qt::Key_S, Qt::ControlModifier);
    };
    // Without a file Ctrl+S is the toolbar's save.
    build_sample();
    // Without a current file, Ctrl+S takes a path from the chooser and shows the success box; from
    // then on the title names the file.
    dialogs().save_paths = {path("作品.brick")};
    ctrl_s();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(win().windowTitle(), QStringLiteral("作品.brick — Tovani — 积木搭网页[*]"));

    // A fresh ScriptedDialogs drops the boxes and paths recorded so far, so the later checks count
    // only what comes next.
    dialogs() = ScriptedDialogs();
    dialogs().answers = {true};
    win().clear();
    EXPECT_EQ(win().windowTitle(), QStringLiteral("Tovani — 积木搭网页[*]"));
    dialogs().open_paths = {path("作品.brick")};
    win().open_project();
    EXPECT_EQ(win().current_file(), path("作品.brick"));
    doc().add_to_selected("h2");
    EXPECT_TRUE(win().isWindowModified());
    dialogs() = ScriptedDialogs();
    ctrl_s();
    // Once a file is open, Ctrl+S writes straight to it with no box and clears the modified mark;
    // the file must then equal the current tree's text.
    EXPECT_TRUE(dialogs().boxes.empty()) << "no chooser, no box";
    EXPECT_FALSE(win().isWindowModified());
    EXPECT_EQ(read_text_file(path("作品.brick").toStdString()), project_text(doc().bricks(), doc().root()));
    EXPECT_TRUE(win().hint()->text().startsWith(QStringLiteral("已保存 ")));

    // The button keeps the chooser and its box.
    dialogs().save_paths = {path("另一个.brick")};
    // The toolbar save asks again even though a file is known, and the chosen path becomes the
    // current file.
    win().save_project();
    EXPECT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(win().current_file(), path("另一个.brick"));
}

TEST_F(CommandsTest, ASaveThatCannotWriteSaysSoAndClaimsNoSuccess) {
    // The folder in this path does not exist, so the write must fail and show exactly one error
    // box.
    dialogs().save_paths = {path("没有这个文件夹/工程.brick")};
    win().save_project();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("保存失败"));
}

TEST_F(CommandsTest, AnOpenThatFailsLeavesEverythingAsItWas) {
    build_sample();
    // Four ways an open can fail: a UTF-8 byte-order mark before valid project text, a block type
    // that is not registered, text that is not JSON, and a file that is not there.
    write_text_file_atomically(path("bom.brick").toStdString(),
                               "\xEF\xBB\xBF" + project_text(doc().bricks(), doc().root()));
    write_text_file_atomically(path("unknown.brick").toStdString(),
                               R"({"btype": "page", "props": {}, "slots": {"body": [{"btype": "x-gone"}]}})");
    write_text_file_atomically(path("broken.brick").toStdString(), "{ not json");
    const QString cases[] = {path("bom.brick"), path("unknown.brick"), path("broken.brick"), path("missing.brick")};

    const BrickId root = doc().root_id();
    const BrickId selected = doc().selected_id();
    const std::string page = pages().page();
    QPointer<CardFrame> drawn = card_titled(QStringLiteral("我的页面"));
    for (const QString& file : cases) {
        // The boxes are cleared for each file, so the single expected box belongs to that file.
        dialogs().boxes.clear();
        dialogs().open_paths = {file};
        win().open_project();
        ASSERT_EQ(dialogs().boxes.size(), 1u) << file.toStdString();
        EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("error"));
        EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("打开失败"));
        // Blocks of an extension that is not loaded are named in plain words.
        if (file == path("unknown.brick"))
            EXPECT_EQ(dialogs().boxes[0].text,
                      QStringLiteral("这个工程用到了扩展积木：x-gone。请先在「🧩 扩展」里加载定义它的扩展，再打开。"));
        else
            EXPECT_TRUE(dialogs().boxes[0].text.startsWith(QStringLiteral("读不了这个工程文件：\n")));
        settle();
        EXPECT_EQ(doc().root_id(), root);
        EXPECT_EQ(doc().selected_id(), selected);
        EXPECT_EQ(pages().page(), page);
        EXPECT_EQ(page_html(), page);
        // Each failed open must leave the root, the selection, the builder's page, the pane and
        // the drawn cards exactly as they were.
        EXPECT_FALSE(drawn.isNull()) << "the stage must not be redrawn";
    }
    // After the loop the only box is the one for missing.brick; its text must either name the file
    // or carry some reason after the prefix.
    EXPECT_TRUE(dialogs().boxes[0].text.contains(QStringLiteral("missing.brick")) ||
                !dialogs().boxes[0].text.endsWith(QStringLiteral("：\n")));
}

// A loaded extension whose hook fails makes the page of an opened file fail to generate.
class FailingRecord : public PlainRecord {
public:
    // Claims a generate hook and throws from it, so generating any page that holds this block
    // fails.
    bool has_generate() const override { return true; }
    std::string generate(const BrickReader&, const Brick&, int) const override { throw TovaniError("钩子坏了"); }
};

TEST_F(CommandsTest, AnOpenedTreeThatCannotBeShownGivesWayToThePreviousOne) {
    // The file parses and its type is registered, so only generating its page fails. The window
    // must then keep the previous tree, selection, page and cards, and draw no card for the bad
    // block.
    catalogue().add_type("x-bad", BlockDef{"扩展", "坏积木", {}, {}}, {}, std::make_shared<FailingRecord>());
    write_text_file_atomically(path("bad.brick").toStdString(),
                               R"({"btype": "page", "props": {}, "slots": {"body": [{"btype": "x-bad"}]}})");
    build_sample();
    const BrickId root = doc().root_id();
    const BrickId selected = doc().selected_id();
    const std::string page = pages().page();

    dialogs().open_paths = {path("bad.brick")};
    win().open_project();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("打开失败"));
    EXPECT_EQ(doc().root_id(), root);
    EXPECT_EQ(doc().selected_id(), selected);
    EXPECT_EQ(pages().page(), page);
    EXPECT_NE(card_titled(QStringLiteral("按钮")), nullptr);
    EXPECT_EQ(card_titled(QStringLiteral("坏积木")), nullptr);
}

TEST_F(CommandsTest, PreviewWritesTheFreshPageToANewTemporaryFileAndOpensIt) {
    build_sample();
    // Overwriting the pane first shows that preview writes the builder's page, not the pane's
    // text, and that the pane is put back to that page.
    win().code_pane()->select_all();
    win().code_pane()->insert_text(QStringLiteral("乱写"));
    win().preview();
    ASSERT_EQ(dialogs().opened_urls.size(), 1u);
    const QUrl url = dialogs().opened_urls[0];
    ASSERT_TRUE(url.isLocalFile());
    const QString file = url.toLocalFile();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression(QStringLiteral("^tovani_\\d+\\.html$"))));
    EXPECT_EQ(file_bytes(file), pages().page());
    EXPECT_EQ(page_html(), pages().page());
    EXPECT_TRUE(dialogs().boxes.empty());
    // The preview file lies in the system temporary folder, outside the fixture's directory, so it
    // is removed here.
    QFile::remove(file);
}

TEST_F(CommandsTest, APreviewWithoutABrowserSaysWhereThePageWasWritten) {
    // With the browser failing to start, the file is still written and an information box gives
    // its path.
    dialogs().browser_starts = false;
    win().preview();
    ASSERT_EQ(dialogs().opened_urls.size(), 1u);
    const QString file = dialogs().opened_urls[0].toLocalFile();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("无法打开浏览器"));
    EXPECT_TRUE(dialogs().boxes[0].text.contains(file)) << dialogs().boxes[0].text.toStdString();
    EXPECT_EQ(file_bytes(file), pages().page());
    QFile::remove(file);
}

TEST_F(CommandsTest, ExportWritesTheLastPageAndCancelWritesNothing) {
    build_sample();
    // No save path is scripted, so the chooser is cancelled: nothing is written and no box
    // appears, but the chooser's filter, suffix and suggested name are still recorded.
    win().export_html();  // cancelled
    EXPECT_TRUE(dialogs().boxes.empty());
    EXPECT_EQ(dialogs().last_filters, QStringList{QStringLiteral("网页 (*.html)")});
    EXPECT_EQ(dialogs().last_suffix, QStringLiteral("html"));
    EXPECT_EQ(dialogs().last_initial_name, QStringLiteral("我的网页.html"));

    // The pane is scribbled over again; the export must still write the builder's page.
    win().code_pane()->select_all();
    win().code_pane()->insert_text(QStringLiteral("乱写"));
    dialogs().save_paths = {path("a.html")};
    win().export_html();
    EXPECT_EQ(file_bytes(path("a.html")), pages().page());
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("导出成功"));
    EXPECT_EQ(dialogs().boxes[0].text, QStringLiteral("已保存到：\n") + path("a.html"));
}

TEST_F(CommandsTest, TheSamplePageReplacesTheTreeWithNewBricks) {
    build_sample();
    win().load_demo();
    const BrickId first = doc().root_id();
    EXPECT_EQ(doc().selected_id(), first);
    std::vector<std::string> body;
    for (BrickId b : doc_slot(first, "body")) body.push_back(doc_at(b).btype);
    EXPECT_EQ(body, (std::vector<std::string>{"h1", "p", "input", "button"}));
    // The definitions below the body, shown when the stage scrolls to them.
    for (const char* slot : {"animations", "functions"}) {
        ASSERT_FALSE(doc_slot(first, slot).empty()) << slot;
        // Revealing scrolls the stage to each definition so its card is drawn and can be found by
        // its title below.
        win().stage_view()->reveal(doc_slot(first, slot).front());
    }
    EXPECT_NE(card_titled(QStringLiteral("定义动画")), nullptr);
    EXPECT_NE(card_titled(QStringLiteral("定义函数")), nullptr);
    const std::string once = project_text(doc().bricks(), doc_at(first));
    // A second load must give a new root id but the same project text: new bricks, the same
    // content.
    win().load_demo();
    EXPECT_NE(doc().root_id(), first);
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), once);
}

}  // namespace
}  // namespace tovani::testing

namespace tovani::testing {
namespace {

// `tovani FILE.brick`: the first argument that is not an option is the
// project; it opens like "📂 打开工程", and a bad file gets the usual box.
TEST_F(CommandsTest, AProjectNamedOnTheCommandLineOpens) {
    // The first argument that does not start with a dash is the project, so "-style" is passed
    // over and "x.brick" is taken; with no such argument the result is an empty string.
    EXPECT_EQ(project_argument({"tovani", "作品.brick"}), "作品.brick");
    EXPECT_EQ(project_argument({"tovani", "-style", "x.brick"}), "x.brick");
    EXPECT_EQ(project_argument({"tovani"}), QString());

    QTemporaryDir dir;
    const QString good = dir.filePath("good.brick");
    // The demo tree is built in the scratch store, apart from the window's document, so the opened
    // tree is compared with an independent copy; a freshly opened file counts as unmodified.
    auto builder = scratch_builder();
    const BrickId demo = build_demo_tree(builder, builtin_catalogue());
    write_project_file(good.toStdString(), scratch(), scratch().at(demo));
    win().open_path(good);
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), project_text(scratch(), scratch().at(demo)));
    EXPECT_FALSE(doc().is_modified());

    // Starting fresh first gives a known empty body, so the last check shows that the failed open
    // changed nothing.
    doc().start_fresh();
    const QString bad = dir.filePath("bad.brick");
    write_text_file_atomically(bad.toStdString(), "不是工程");
    win().open_path(bad);
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, "打开失败");
    EXPECT_TRUE(doc().root().slot("body")->empty());

}

}  // namespace
}  // namespace tovani::testing
