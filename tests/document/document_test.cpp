// The document on its own: every edit is one undo step that changes the
// tree through the primitives, and the signals say what changed.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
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

}  // namespace
}  // namespace tovani
