// The document on its own: every edit is one undo step that changes the
// tree through the primitives, and the signals say what changed.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>

#include <memory>
#include <vector>

#include "editor/core/catalogue.h"
#include "editor/document/commands.h"
#include "editor/document/document.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "tests/support/tree_picture.h"

namespace tovani {
namespace {

using testing::picture;

class DocumentTest : public ::testing::Test {
protected:
    Catalogue catalogue;
    Document doc{catalogue};
    const Brick& root() const { return doc.root(); }
    const Brick& at(BrickId id) const { return doc.bricks().at(id); }
    std::string tree() const { return picture(doc.bricks(), doc.root()); }
};

TEST_F(DocumentTest, EachEditIsOneStepThatUndoesAndRedoesExactly) {
    const std::string fresh = tree();
    QSignalSpy changed(&doc, &Document::treeChanged);
    doc.add_to_selected("div");
    doc.add_to_selected("p");
    const BrickId paragraph = doc.selected_id();
    doc.set_prop(paragraph, "text", "你好", Document::PropEdit::Choice);
    doc.move(root().slot("body")->front(), 1);  // alone in its slot: no step
    EXPECT_EQ(doc.undo_stack()->count(), 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(doc.is_modified());
    const std::string built = tree();

    while (doc.undo_stack()->canUndo()) doc.undo_stack()->undo();
    EXPECT_EQ(tree(), fresh);
    EXPECT_EQ(doc.selected_id(), doc.root_id());
    EXPECT_FALSE(doc.is_modified());
    while (doc.undo_stack()->canRedo()) doc.undo_stack()->redo();
    EXPECT_EQ(tree(), built);
    EXPECT_EQ(doc.selected_id(), paragraph);
}

TEST_F(DocumentTest, NoEditReachesABrickOutsideTheTree) {
    doc.add_to_selected("p");
    const BrickId held = doc.selected_id();
    QSignalSpy taken(&doc, &Document::brickTaken);
    doc.remove(held);
    ASSERT_EQ(taken.count(), 1);
    const int steps = doc.undo_stack()->count();

    doc.set_prop(held, "text", "改了", Document::PropEdit::Choice);
    doc.select(held);
    doc.remove(held);
    EXPECT_EQ(doc.undo_stack()->count(), steps);
    EXPECT_EQ(*at(held).prop("text"), "这是一段文字");
    EXPECT_EQ(doc.selected_id(), doc.root_id());

    doc.undo_stack()->undo();
    EXPECT_EQ(*at(root().slot("body")->front()).prop("text"), "这是一段文字");
}

// Steps name their bricks by id. A step whose brick is gone (made while it
// was there; the history that held it was dropped since) does nothing either
// way, and never reaches another brick.
TEST_F(DocumentTest, AStepWhoseBrickIsGoneDoesNothing) {
    doc.add_to_selected("p");
    const BrickId gone = doc.selected_id();
    doc.select(doc.root_id());
    doc.add_to_selected("div");
    const BrickId box = doc.selected_id();
    std::vector<std::unique_ptr<QUndoCommand>> steps;
    steps.push_back(std::make_unique<SetPropCommand>(doc, gone, "text", "改了", -1));
    steps.push_back(std::make_unique<MoveBrickCommand>(doc, gone, 1));
    steps.push_back(std::make_unique<RemoveBrickCommand>(doc, gone));
    steps.push_back(std::make_unique<MoveToCommand>(doc, gone, box, "body", 0));
    doc.remove(gone);
    doc.undo_stack()->clear();  // the step that held it goes, and the brick with it
    ASSERT_EQ(doc.bricks().find(gone), nullptr);
    const std::string before = tree();
    QSignalSpy changed(&doc, &Document::treeChanged);
    QSignalSpy written(&doc, &Document::propertyChanged);
    for (auto& step : steps) {
        step->redo();
        step->undo();
        step->redo();
    }
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(changed.count() + written.count(), 0);
}

TEST_F(DocumentTest, RefusalsAndFailuresChangeNothing) {
    QSignalSpy refused(&doc, &Document::refused);
    QSignalSpy failed(&doc, &Document::editFailed);
    doc.add_to_selected("bold");    // no appearance slot on the page
    doc.add_to_selected("marquee");  // no such type
    doc.paste(doc.detached(doc.builder().create(catalogue, "page")));  // a page goes into nothing
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(doc.undo_stack()->count(), 0);
    EXPECT_TRUE(root().slot("body")->empty());
}


// A large page is written from a frozen copy on a worker while editing goes
// on: the file holds the page of the moment the save began, the document
// stays modified when it changed meanwhile, and takes the file as its own.
// A failed save claims nothing; a document that goes mid-save finishes the file.
TEST_F(DocumentTest, ALargeSaveWritesThePageOfItsStartWhileEditingGoesOn) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("大.brick"));
    const auto fill = [this](Document& into) {
        auto builder = into.builder();
        const BrickId page = builder.create(catalogue, "page");
        for (int i = 0; i < 30000; ++i) builder.append_child(page, "body", builder.create(catalogue, "p"));
        into.replace_root(into.detached(page), QStringLiteral("打开工程"));
    };
    fill(doc);
    const std::string at_start = project_text(doc.bricks(), doc.root());
    QSignalSpy progress(&doc, &Document::saveProgress);
    std::vector<QString> ends;
    const auto record = [&ends](const QString& failure) { ends.push_back(failure); };

    doc.save_to(file, record);
    EXPECT_TRUE(doc.saving());
    doc.add_to_slot(doc.root_id(), "body", "h1");
    doc.finish_saving();
    ASSERT_EQ(ends, std::vector<QString>{QString()});
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(read_text_file(file.toStdString()), at_start);
    EXPECT_TRUE(doc.is_modified());
    EXPECT_EQ(doc.file_name(), file);

    doc.save_to(file, record);
    doc.finish_saving();
    EXPECT_FALSE(doc.is_modified());
    EXPECT_EQ(read_text_file(file.toStdString()), project_text(doc.bricks(), doc.root()));

    doc.add_to_slot(doc.root_id(), "body", "h2");
    doc.save_to(dir.filePath(QStringLiteral("没有这个文件夹/x.brick")), record);
    doc.finish_saving();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_FALSE(ends[2].isEmpty());
    EXPECT_TRUE(doc.is_modified());
    EXPECT_EQ(doc.file_name(), file);

    const QString other = dir.filePath(QStringLiteral("另一个.brick"));
    std::string other_text;
    {
        Document going(catalogue);
        fill(going);
        other_text = project_text(going.bricks(), going.root());
        going.save_to(other, record);
    }
    EXPECT_EQ(read_text_file(other.toStdString()), other_text);
}

}  // namespace
}  // namespace tovani
