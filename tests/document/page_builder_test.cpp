// The page follows the document: on a worker, soon after a change,
// one run for a burst, the last good page kept when a run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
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
    std::string generate(const BrickReader&, const Brick&, int) const override { throw TovaniError("钩子坏了"); }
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
    std::string current_page() { return generate_page(doc.bricks(), doc.root(), catalogue); }

    // Opens a page whose run takes milliseconds and, unless told not to,
    // waits for the open's run; returns its first paragraph.
    BrickId open_large_page(int paragraphs, bool wait_for_its_page = true) {
        auto builder = doc.builder();
        const BrickId root = builder.create(catalogue, "page");
        for (int i = 0; i < paragraphs; ++i) builder.append_child(root, "body", builder.create(catalogue, "p"));
        pages.open_tree(doc.detached(root), QStringLiteral("打开工程"));
        if (wait_for_its_page) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pages.up_to_date() && !pages.generating(); }, WAIT_MS));
            QCoreApplication::processEvents();
        }
        return doc.root().slot("body")->front();
    }
    // A project text read into the document's storage, out of the page.
    DetachedSubtree read(std::string_view text) {
        return doc.adopt(parse_project_text(catalogue, text, doc.batch_maker()));
    }
};

TEST_F(PageBuilderTest, ABurstOfEditsIsOneRunAfterIt) {
    QSignalSpy runs(&pages, &PageBuilder::pageGenerated);
    doc.add_to_selected("h1");
    doc.set_prop(doc.selected_id(), "text", "一", Document::PropEdit::Typing);
    doc.set_prop(doc.selected_id(), "text", "一二", Document::PropEdit::Typing);
    EXPECT_EQ(runs.count(), 0) << "nothing runs inside the edits";
    ASSERT_TRUE(runs.wait(WAIT_MS));
    EXPECT_EQ(pages.last_page(), current_page());
    // Selecting does not change the page.
    doc.select(doc.root_id());
    EXPECT_FALSE(runs.wait(100));
    EXPECT_EQ(runs.count(), 1);
}

// Runs go on while the user types into a large page: every page shown is the
// page of some state of the tree, never an older one after a newer, and the
// last one is the current tree's.
TEST_F(PageBuilderTest, EditsDuringARunEndWithTheCurrentTreesPage) {
    const BrickId first = open_large_page(20000);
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
    const BrickId first = open_large_page(20000);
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

// A frozen copy made before edits is out of date after them, however many
// came before the next run: the edits copied the pages of bricks they wrote,
// so the copy still says what the tree was, and it shares the pages of what
// no edit reached with the tree and the next copy. The run's own copy goes
// with the run: once it is over, nothing of it holds a page.
TEST_F(PageBuilderTest, CopiesThatEditsMadeOutOfDateGoWithTheNextRun) {
    // Pages of bricks hold 512: the paragraphs fill several.
    const BrickId first = open_large_page(2000);
    const BrickId last = doc.root().slot("body")->back();
    const auto place = [](BrickId id) { return id.index >> kBrickPageBits; };
    ASSERT_NE(place(first), place(last));
    FrozenPtr before = doc.tree().freeze();  // as the open's run read it
    const std::string first_text = *before->at(first).prop("text");
    const std::weak_ptr<const BrickPage> old_root = before->pages()[place(doc.root_id())];
    const std::weak_ptr<const BrickPage> old_first = before->pages()[place(first)];
    const std::shared_ptr<const BrickPage> untouched = before->pages()[place(last)];
    QSignalSpy runs(&pages, &PageBuilder::pageGenerated);
    doc.set_prop(first, "text", "甲", Document::PropEdit::Choice);
    doc.move(first, 1);
    doc.undo_stack()->undo();
    EXPECT_NE(doc.bricks().pages()[place(doc.root_id())], old_root.lock());
    ASSERT_TRUE(runs.wait(WAIT_MS));
    EXPECT_EQ(*before->at(first).prop("text"), first_text);
    const FrozenPtr after = doc.tree().freeze();
    EXPECT_EQ(doc.bricks().pages()[place(last)], untouched);
    EXPECT_EQ(after->pages()[place(last)], untouched);
    // The tree, the two copies here and `untouched`: the run kept none.
    EXPECT_EQ(untouched.use_count(), 4);
    before.reset();
    EXPECT_TRUE(old_root.expired());
    EXPECT_TRUE(old_first.expired());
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
    doc.add_to_slot(doc.root_id(), "body", "x-bad");
    EXPECT_EQ(pages.page(), good);
    EXPECT_EQ(pages.generation_failure(), QStringLiteral("页面没有更新：积木「坏积木」(x-bad) 的扩展生成失败：钩子坏了"));
    EXPECT_EQ(failed.count(), 1);
    doc.undo_stack()->undo();
    EXPECT_TRUE(pages.generation_failure().isEmpty());
}

// Without extension hooks the page of an opened tree is made on the worker,
// as after any change, so the open does not wait for it; whoever reads the
// page at once gets it, and it is announced once.
TEST_F(PageBuilderTest, AnOpenedTreeComesWithItsPage) {
    QSignalSpy generated(&pages, &PageBuilder::pageGenerated);
    const BrickId first = open_large_page(5000, false);
    EXPECT_EQ(pages.page(), current_page());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.up_to_date() && !pages.generating(); }, WAIT_MS));
    QCoreApplication::processEvents();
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
    const BrickId before = doc.root_id();
    const std::string page = pages.page();
    DetachedSubtree opened = read(R"({"btype": "page", "props": {}, "slots": {"body": [{"btype": "x-bad"}]}})");
    EXPECT_THROW(pages.open_tree(std::move(opened), QStringLiteral("打开工程")), GenerationError);
    EXPECT_EQ(doc.root_id(), before);
    EXPECT_EQ(doc.undo_stack()->count(), 1);
    EXPECT_EQ(pages.page(), page);

    DetachedSubtree good = read(R"({"btype": "page", "props": {}, "slots": {}})");
    const BrickId good_root = good.id();
    pages.open_tree(std::move(good), QStringLiteral("打开工程"));
    EXPECT_EQ(doc.root_id(), good_root);
    EXPECT_EQ(pages.page(), current_page());
}

}  // namespace
}  // namespace tovani
