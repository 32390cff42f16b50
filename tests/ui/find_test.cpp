// The find bar, through the window's keys: matches in the stage's order
// around the end, the count, the mark in the card, pinyin, and Esc.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "editor/views/find_bar.h"
#include "editor/views/stage_canvas.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class FindTest : public UiTest {
protected:
    FindBar* bar() { return win().find_bar(); }

    BrickId add(BrickId parent, const char* slot, const char* btype, const char* text = nullptr) {
        doc().add_to_slot(parent, slot, btype);
        const BrickId added = doc().selected_id();
        if (text) doc().set_prop(added, "text", text, Document::PropEdit::Choice);
        return added;
    }

    // Ctrl+F, then the query typed into the bar's entry; waits for its scan.
    void find(const QString& query) {
        ASSERT_TRUE(activate_window());
        QTest::keyClick(&win(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(bar()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), bar()->entry());
        bar()->entry()->selectAll();
        type_text(bar()->entry(), query);
        ASSERT_TRUE(wait_until([&] { return !bar()->scanning() && !bar()->count()->text().isEmpty(); }));
    }

    // The entry of the selected card's text property, and what it marks.
    QString marked_text() {
        auto* entry = qobject_cast<QLineEdit*>(win().stage_view()->editor_of(doc().selected_id(), "text"));
        return entry ? entry->selectedText() : QString();
    }
};

TEST_F(FindTest, WalksThroughMatchesInPageOrderAroundTheEnd) {
    const BrickId page = doc().root_id();
    const BrickId apple = add(page, "body", "p", "苹果");
    add(page, "body", "button", "点我");
    const BrickId box = add(page, "body", "div");
    const BrickId big_apple = add(box, "body", "p", "大苹果");
    const BrickId tree = add(page, "body", "h1", "苹果树");
    doc().select(page);

    find(QStringLiteral("苹果"));
    EXPECT_EQ(bar()->matches(), (std::vector<BrickId>{apple, big_apple, tree}));
    EXPECT_EQ(doc().selected_id(), apple);
    EXPECT_EQ(bar()->count()->text(), QStringLiteral("第 1 个，共 3 个"));
    EXPECT_EQ(marked_text(), QStringLiteral("苹果"));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        BrickId selected;
        const char* count;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, big_apple, "第 2 个，共 3 个"},
        {Qt::Key_F3, Qt::NoModifier, tree, "第 3 个，共 3 个"},
        {Qt::Key_Return, Qt::NoModifier, apple, "第 1 个，共 3 个"},  // around the end
        {Qt::Key_Return, Qt::ShiftModifier, tree, "第 3 个，共 3 个"},  // and back
        {Qt::Key_F3, Qt::ShiftModifier, big_apple, "第 2 个，共 3 个"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(doc().selected_id(), step.selected) << step.count;
        EXPECT_EQ(bar()->count()->text(), QString::fromUtf8(step.count));
        EXPECT_NE(win().stage_view()->card_of(step.selected), nullptr) << step.count;
        EXPECT_EQ(marked_text(), QStringLiteral("苹果")) << step.count;
        EXPECT_EQ(QApplication::focusWidget(), bar()->entry()) << step.count;
    }

    // An edit while the bar is open brings the count up to date.
    doc().set_prop(apple, "text", "香蕉", Document::PropEdit::Choice);
    EXPECT_TRUE(wait_until([&] { return bar()->count()->text() == QStringLiteral("第 1 个，共 2 个"); }));
    find(QStringLiteral("西瓜"));
    EXPECT_EQ(bar()->count()->text(), QStringLiteral("没有找到"));
    EXPECT_EQ(doc().selected_id(), big_apple);
}

TEST_F(FindTest, PinyinFindsChineseTextsAndBlockLabels) {
    const BrickId page = doc().root_id();
    const BrickId button = add(page, "body", "button", "提交");
    const BrickId text = add(page, "body", "p", "请按钮上面的字");
    doc().select(page);

    find(QStringLiteral("tijiao"));
    EXPECT_EQ(bar()->matches(), std::vector<BrickId>{button});
    EXPECT_EQ(marked_text(), QStringLiteral("提交"));

    // "anniu" is the label of the button itself, marked on its title, and in the paragraph's text.
    find(QStringLiteral("an niu"));
    EXPECT_EQ(bar()->matches(), (std::vector<BrickId>{button, text}));
    EXPECT_EQ(doc().selected_id(), button);
    EXPECT_NE(card_head(win().stage_view()->card_of(button))->findChild<QWidget*>(QStringLiteral("find_mark")), nullptr);
    QTest::keyClick(bar()->entry(), Qt::Key_Return);
    EXPECT_EQ(marked_text(), QStringLiteral("按钮"));
    EXPECT_EQ(card_head(win().stage_view()->card_of(button))->findChild<QWidget*>(QStringLiteral("find_mark")), nullptr);
}

TEST_F(FindTest, EscClosesTheBarAndGivesTheKeysBackToTheStage) {
    const BrickId page = doc().root_id();
    const BrickId first = add(page, "body", "p", "第一段");
    const BrickId second = add(page, "body", "p", "第二段");
    doc().select(page);
    find(QStringLiteral("第一"));
    ASSERT_EQ(doc().selected_id(), first);

    QTest::keyClick(bar()->entry(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(marked_text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), win().stage_view()->canvas());
    // The stage's keys walk the cards again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(doc().selected_id(), second);
    // F3 opens the bar again with the query, and goes on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_TRUE(wait_until([&] { return doc().selected_id() == first; }));
}

// A match inside folded cards opens them, and its card shows selected.
TEST_F(FindTest, AMatchInsideFoldedCardsOpensThem) {
    const BrickId page = doc().root_id();
    const BrickId outer = add(page, "body", "div");
    const BrickId inner = add(outer, "body", "section");
    const BrickId secret = add(inner, "body", "p", "秘密");
    doc().set_collapsed(inner, true);
    doc().set_collapsed(outer, true);
    doc().select(page);
    settle();
    ASSERT_EQ(win().stage_view()->card_of(secret), nullptr);

    find(QStringLiteral("秘密"));
    EXPECT_EQ(doc().selected_id(), secret);
    EXPECT_FALSE(doc_at(outer).collapsed);
    EXPECT_FALSE(doc_at(inner).collapsed);
    EXPECT_TRUE(wait_until([&] { return win().stage_view()->card_of(secret) != nullptr; }));
}

}  // namespace
}  // namespace tovani::testing
