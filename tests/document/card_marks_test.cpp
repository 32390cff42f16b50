// Folding, notes and switching off in the document: each one undo step with
// its own name, 全部折叠 and 全部展开 one step each, and the folds opened to
// show a brick, which are not a step but a change of the document.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "tests/support/tree_picture.h"

namespace tovani {
namespace {

class CardMarksTest : public ::testing::Test {
public:
    Catalogue catalogue;
    Document doc{catalogue};
    BrickId div, paragraph, button;

    // page.body: [div{body: [p]}, button]; the paragraph is selected.
    void SetUp() override {
        doc.add_to_slot(doc.root_id(), "body", "div");
        div = doc.selected_id();
        doc.add_to_slot(doc.root_id(), "body", "button");
        button = doc.selected_id();
        doc.add_to_slot(div, "body", "p");
        paragraph = doc.selected_id();
    }

    // The tree with every brick's marks.
    std::string tree() const { return testing::picture(doc.bricks(), doc.root()) + "|" + marks(doc.root()); }
    std::string marks(const Brick& b) const {
        const std::string* note = doc.bricks().comment(b);
        std::string out = b.collapsed || b.disabled || note ? b.btype + (b.collapsed ? "+folded" : "") +
                                                                  (b.disabled ? "+off" : "") + (note ? "+" + *note : "") + " "
                                                            : "";
        for (const auto& [name, children] : b.slots)
            for (BrickId child : children) out += marks(doc.bricks().at(child));
        return out;
    }
};

struct MarkCase {
    const char* name;
    std::function<void(CardMarksTest&)> edit;
    const char* step;
    const char* marks;
};

TEST_F(CardMarksTest, EachMarkIsOneNamedStepThatUndoesAndRedoesExactly) {
    const std::vector<MarkCase> cases = {
        {"fold", [](CardMarksTest& t) { t.doc.set_collapsed(t.div, true); }, "折叠积木", "div+folded "},
        {"switch off", [](CardMarksTest& t) { t.doc.set_disabled(t.paragraph, true); }, "停用积木", "p+off "},
        {"add a note", [](CardMarksTest& t) { t.doc.set_comment(t.button, "先写这个"); }, "添加注释", "button+先写这个 "},
        {"fold all", [](CardMarksTest& t) { t.doc.collapse_all(); }, "全部折叠", "div+folded p+folded button+folded "},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc.mark_clean();
        const std::string before = tree();
        const int steps = doc.undo_stack()->index();
        c.edit(*this);
        ASSERT_EQ(doc.undo_stack()->index(), steps + 1);
        EXPECT_EQ(doc.undo_stack()->text(steps), QString::fromUtf8(c.step));
        EXPECT_EQ(marks(doc.root()), c.marks);
        EXPECT_TRUE(doc.is_modified());
        const std::string after = tree();
        doc.undo_stack()->undo();
        EXPECT_EQ(tree(), before);
        EXPECT_FALSE(doc.is_modified());
        doc.undo_stack()->redo();
        EXPECT_EQ(tree(), after);
        doc.undo_stack()->undo();
    }
    // The other side of each, and what is no step at all.
    doc.set_comment(button, "一");
    doc.set_comment(button, "二");
    doc.set_comment(button, "");
    doc.set_disabled(paragraph, true);
    doc.set_disabled(paragraph, false);
    const QStringList expected = {"修改注释", "删除注释", "停用积木", "启用积木"};
    const int last = doc.undo_stack()->index();
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(doc.undo_stack()->text(last - 4 + i), expected[i]);
}

TEST_F(CardMarksTest, NotAStepWhereNothingChangesOrOnThePage) {
    const int steps = doc.undo_stack()->index();
    doc.set_collapsed(div, false);
    doc.set_disabled(div, false);
    doc.set_comment(div, "");
    doc.set_collapsed(doc.root_id(), true);
    doc.set_disabled(doc.root_id(), true);
    doc.set_comment(doc.root_id(), "整页");
    doc.expand_all();
    EXPECT_EQ(doc.undo_stack()->index(), steps);
}

TEST_F(CardMarksTest, FoldingTheCardAroundTheSelectionSelectsTheCard) {
    doc.set_collapsed(div, true);
    EXPECT_EQ(doc.selected_id(), div);
    doc.undo_stack()->undo();
    EXPECT_EQ(doc.selected_id(), paragraph);
}

TEST_F(CardMarksTest, FoldAllKeepsOnlyTheCardsItChanged) {
    QSignalSpy folded(&doc, &Document::foldChanged);
    doc.set_collapsed(button, true);
    doc.collapse_all();
    ASSERT_EQ(folded.count(), 2);
    EXPECT_EQ(folded.at(1).at(0).value<std::vector<BrickId>>().size(), 2u) << "the div and the paragraph";
    EXPECT_EQ(doc.selected_id(), div) << "the outermost folded card shows in place of the selection";
    doc.undo_stack()->undo();
    EXPECT_EQ(marks(doc.root()), "button+folded ") << "what was folded before stays folded";
    doc.undo_stack()->redo();
    doc.expand_all();
    EXPECT_EQ(marks(doc.root()), "");
    EXPECT_EQ(doc.undo_stack()->text(doc.undo_stack()->index() - 1), "全部展开");
}

TEST_F(CardMarksTest, OpeningTheFoldsAroundABrickIsNoStepButAChange) {
    // As opened from a file: a section folded around a folded div around a paragraph.
    auto builder = doc.builder();
    const BrickId page = builder.create(catalogue, "page");
    const BrickId section = builder.create(catalogue, "section");
    const BrickId inner = builder.create(catalogue, "div");
    const BrickId p = builder.create(catalogue, "p");
    builder.append_child(page, "body", section);
    builder.append_child(section, "body", inner);
    builder.append_child(inner, "body", p);
    builder.set_collapsed(section, true);
    builder.set_collapsed(inner, true);
    doc.replace_root(doc.detached(page), QStringLiteral("打开工程"));
    doc.mark_clean();
    QSignalSpy modified(&doc, &Document::modifiedChanged);
    const int steps = doc.undo_stack()->count();

    doc.open_folds_around(p);
    EXPECT_EQ(marks(doc.root()), "");
    EXPECT_EQ(doc.undo_stack()->count(), steps);
    EXPECT_TRUE(doc.is_modified());
    ASSERT_EQ(modified.count(), 1);
    doc.mark_clean();
    EXPECT_FALSE(doc.is_modified());

    // A step that puts a brick inside a folded card shows it; so does a redo
    // that brings it back into a card folded meanwhile (as a file may hold it).
    builder.set_collapsed(section, true);
    doc.add_to_slot(inner, "body", "span");
    const BrickId span = doc.selected_id();
    EXPECT_EQ(marks(doc.root()), "");
    doc.undo_stack()->undo();
    builder.set_collapsed(section, true);
    doc.undo_stack()->redo();
    EXPECT_EQ(doc.selected_id(), span);
    EXPECT_EQ(marks(doc.root()), "");
}

}  // namespace
}  // namespace tovani
