// The page follows the document: on a worker, soon after a change,
// one run for a burst, the last good page kept when a run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/generator/page_generator.h"
#include "editor/page/page_builder.h"
#include "editor/projects/project_file.h"

namespace tovani {
namespace {

// A record whose hook fails, to make a page that cannot be generated.
class FailingRecord : public ExtensionRecord {
public:
    std::optional<std::string> css() const override { return std::nullopt; }
    std::optional<std::string> js() const override { return std::nullopt; }
    bool has_generate() const override { return true; }
    std::string generate(const Brick&, int) const override { throw TovaniError("钩子坏了"); }
    bool has_html_template() const override { return false; }
    std::optional<std::string> fill_template(const Brick&) const override { return std::nullopt; }
};

// Generous: a run of a large page takes long on a busy machine, and the
// waits end as soon as what they wait for comes.
constexpr int WAIT_MS = 60'000;

class PageBuilderTest : public ::testing::Test {
protected:
    Catalogue catalogue;
    Document doc{catalogue};
    PageBuilder pages{doc};
    std::string current_page() { return generate_page(*doc.root_brick(), catalogue); }
};

TEST_F(PageBuilderTest, ABurstOfEditsIsOneRunAfterIt) {
    QSignalSpy runs(&pages, &PageBuilder::pageGenerated);
    doc.add_to_selected("h1");
    doc.set_prop(doc.selected(), "text", "一", Document::PropEdit::Typing);
    doc.set_prop(doc.selected(), "text", "一二", Document::PropEdit::Typing);
    EXPECT_EQ(runs.count(), 0) << "nothing runs inside the edits";
    ASSERT_TRUE(runs.wait(WAIT_MS));
    EXPECT_EQ(pages.last_page(), current_page());
    // Selecting does not change the page.
    doc.select(*doc.root_brick());
    EXPECT_FALSE(runs.wait(100));
    EXPECT_EQ(runs.count(), 1);
}

// A page whose run takes milliseconds; returns its first paragraph.
Brick& open_large_page(PageBuilder& pages, const Catalogue& catalogue, int paragraphs) {
    BrickPtr root = Brick::create(catalogue, "page");
    for (int i = 0; i < paragraphs; ++i) root->append_child("body", Brick::create(catalogue, "p"));
    pages.open_tree(root, QStringLiteral("打开工程"));
    return *root->slot("body")->front();
}

// Runs go on while the user types into a large page: every page shown is the
// page of some state of the tree, never an older one after a newer, and the
// last one is the current tree's.
TEST_F(PageBuilderTest, EditsDuringARunEndWithTheCurrentTreesPage) {
    Brick& first = open_large_page(pages, catalogue, 20000);
    std::vector<int> shown;
    QObject::connect(&pages, &PageBuilder::pageGenerated, [&] {
        const std::string& page = pages.last_page();
        shown.push_back(std::stoi(page.substr(page.find("第") + 3)));
    });
    for (int i = 1; i <= 40; ++i) {
        doc.set_prop(first, "text", "第" + std::to_string(i) + "次", Document::PropEdit::Typing);
        if (i % 3 == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && shown.back() == 40; }, WAIT_MS));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "an older page after a newer one";
    EXPECT_EQ(pages.last_page(), current_page());
}

// A page read while a run is going on is made at once; the run's page, of
// an older tree, then arrives and is dropped.
TEST_F(PageBuilderTest, APageReadDuringARunIsCurrentAndTheRunsOlderPageIsDropped) {
    Brick& first = open_large_page(pages, catalogue, 20000);
    QSignalSpy runs(&pages, &PageBuilder::pageGenerated);
    doc.set_prop(first, "text", "开头", Document::PropEdit::Choice);
    ASSERT_TRUE(runs.wait(WAIT_MS));
    std::vector<std::string> shown;
    QObject::connect(&pages, &PageBuilder::pageGenerated, [&] { shown.push_back(pages.last_page()); });
    doc.set_prop(first, "text", "甲", Document::PropEdit::Choice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.generating(); }, WAIT_MS));  // the run for 甲
    doc.set_prop(first, "text", "乙", Document::PropEdit::Choice);
    EXPECT_NE(pages.page().find("乙"), std::string::npos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages.generating(); }, WAIT_MS));  // the run for 甲 is back
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u) << "the page of 甲 came after the page of 乙";
    EXPECT_NE(shown[0].find("乙"), std::string::npos);
    EXPECT_EQ(pages.last_page(), current_page());
}

// The frozen copies that edits made out of date are handed to the next run
// and go with it, however many edits came before it; the copies of what no
// edit reached stay shared.
TEST_F(PageBuilderTest, CopiesThatEditsMadeOutOfDateGoWithTheNextRun) {
    Brick& first = open_large_page(pages, catalogue, 100);
    Brick& last = *doc.root_brick()->slot("body")->back();
    ASSERT_TRUE(doc.root_brick()->frozen && first.frozen && last.frozen);
    const std::weak_ptr<Brick> old_root = doc.root_brick()->frozen, old_first = first.frozen;
    const BrickPtr untouched = last.frozen;
    QSignalSpy runs(&pages, &PageBuilder::pageGenerated);
    doc.set_prop(first, "text", "甲", Document::PropEdit::Choice);
    doc.move(first, 1);
    doc.undo_stack()->undo();
    EXPECT_FALSE(doc.root_brick()->frozen);
    ASSERT_TRUE(runs.wait(WAIT_MS));
    EXPECT_TRUE(old_root.expired());
    EXPECT_TRUE(old_first.expired());
    EXPECT_EQ(last.frozen, untouched);
    EXPECT_EQ(doc.root_brick()->frozen->slot("body")->back(), untouched);
    EXPECT_EQ(pages.last_page(), current_page());
}

TEST_F(PageBuilderTest, ReadingThePageCatchesUpAtOnce) {
    doc.add_to_selected("p");
    EXPECT_EQ(pages.page(), current_page());
    doc.undo_stack()->undo();
    EXPECT_EQ(pages.page(), current_page());
    EXPECT_TRUE(pages.generation_failure().isEmpty());
}

TEST_F(PageBuilderTest, AFailedRunKeepsTheLastGoodPageAndSaysWhy) {
    catalogue.add_type("x-bad", {"扩展", "坏积木", {}, {}}, {}, std::make_shared<FailingRecord>());
    doc.add_to_selected("h1");
    const std::string good = pages.page();
    QSignalSpy failed(&pages, &PageBuilder::generationFailed);
    doc.add_to_slot(*doc.root_brick(), "body", "x-bad");
    EXPECT_EQ(pages.page(), good);
    EXPECT_EQ(pages.generation_failure(), QStringLiteral("页面没有更新：积木「坏积木」(x-bad) 的扩展生成失败：钩子坏了"));
    EXPECT_EQ(failed.count(), 1);
    doc.undo_stack()->undo();
    EXPECT_TRUE(pages.generation_failure().isEmpty());
}

// Without extension hooks the page is made beside the drawing of the opened
// tree: it is there when the open returns, and announced once.
TEST_F(PageBuilderTest, AnOpenedTreeComesWithItsPage) {
    QSignalSpy generated(&pages, &PageBuilder::pageGenerated);
    Brick& first = open_large_page(pages, catalogue, 5000);
    EXPECT_TRUE(pages.up_to_date());
    EXPECT_FALSE(pages.generating());
    EXPECT_EQ(generated.count(), 1);
    EXPECT_EQ(pages.last_page(), current_page());
    EXPECT_EQ(doc.undo_stack()->count(), 1);
    // Nothing is left to run for it.
    EXPECT_FALSE(generated.wait(200));
    doc.set_prop(first, "text", "打开以后", Document::PropEdit::Typing);
    ASSERT_TRUE(generated.wait(WAIT_MS));
    EXPECT_EQ(pages.last_page(), current_page());
}

TEST_F(PageBuilderTest, AnOpenedTreeWhosePageFailsChangesNothing) {
    catalogue.add_type("x-bad", {"扩展", "坏积木", {}, {}}, {}, std::make_shared<FailingRecord>());
    doc.add_to_selected("h1");
    const BrickPtr before = doc.root_brick();
    const std::string page = pages.page();
    BrickPtr opened = parse_project_text(
        catalogue, R"({"btype": "page", "props": {}, "slots": {"body": [{"btype": "x-bad"}]}})");
    EXPECT_THROW(pages.open_tree(opened, QStringLiteral("打开工程")), GenerationError);
    EXPECT_EQ(doc.root_brick(), before);
    EXPECT_EQ(doc.undo_stack()->count(), 1);
    EXPECT_EQ(pages.page(), page);

    BrickPtr good = parse_project_text(catalogue, R"({"btype": "page", "props": {}, "slots": {}})");
    pages.open_tree(good, QStringLiteral("打开工程"));
    EXPECT_EQ(doc.root_brick(), good);
    EXPECT_EQ(pages.page(), current_page());
}

}  // namespace
}  // namespace tovani
