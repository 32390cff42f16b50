// The ⚠ beside a property the page cannot use as typed: it comes and goes
// with the value, typed or put back by undo, and says in plain words what
// the field wants; fields that take anything never carry one.
#include <QLineEdit>
#include <QTest>

#include "editor/views/value_mark.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class ValueMarkTest : public UiTest {};

ValueMark* mark_beside(QWidget* editor) { return editor->parentWidget()->findChild<ValueMark*>(); }
// The tooltip of the mark beside `editor` while it shows; empty otherwise.
QString shown_mark(QWidget* editor) {
    ValueMark* mark = mark_beside(editor);
    return mark && mark->isVisible() ? mark->toolTip() : QString();
}

TEST_F(ValueMarkTest, ComesAndGoesWithTheValueAndSaysWhatTheFieldWants) {
    doc().add_to_selected("repeat");
    doc().select(*doc().tree().root_brick());
    CardFrame* card = card_titled(QStringLiteral("重复"));
    ASSERT_NE(card, nullptr);
    auto* times = qobject_cast<QLineEdit*>(prop_editor(card, QStringLiteral("几次")));
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(shown_mark(times), QString());

    times->setFocus();
    times->setText(QStringLiteral("3 次"));  // typed by an input method: stored at the key release
    QTest::keyClick(times, Qt::Key_Shift);
    EXPECT_EQ(shown_mark(times), QStringLiteral("几次要填数字或算式（比如 3 * 2），别的会当作文字"));
    EXPECT_EQ(mark_beside(times)->text(), QStringLiteral("⚠"));

    QTest::keyClick(times, Qt::Key_Backspace);
    QTest::keyClick(times, Qt::Key_Backspace);
    EXPECT_EQ(times->text(), QStringLiteral("3"));
    EXPECT_EQ(shown_mark(times), QString());

    // A name with a blank, set from outside the entry.
    doc().add_to_selected("set-var");
    Brick* brick = &doc().tree().selected();
    doc().select(*doc().tree().root_brick());
    CardFrame* set_var = card_titled(QStringLiteral("设变量"));
    ASSERT_NE(set_var, nullptr);
    doc().set_prop(*brick, "name", "我的 分数", Document::PropEdit::Choice);
    QWidget* name = prop_editor(set_var, QStringLiteral("变量"));
    EXPECT_EQ(shown_mark(name), QStringLiteral("名字里不能有空格和符号"));
    doc().undo_stack()->undo();
    EXPECT_EQ(shown_mark(name), QString());

    // An address the page leaves out says why; an expression fits as typed.
    doc().add_to_selected("goto");
    Brick* go = &doc().tree().selected();
    doc().select(*doc().tree().root_brick());
    CardFrame* goto_card = card_titled(QStringLiteral("打开网页"));
    ASSERT_NE(goto_card, nullptr);
    QWidget* url = prop_editor(goto_card, QStringLiteral("网址"));
    EXPECT_EQ(shown_mark(url), QString());
    doc().set_prop(*go, "url", "javascript:alert(1)", Document::PropEdit::Choice);
    EXPECT_EQ(shown_mark(url), QStringLiteral("地址不能是 javascript: 这样的脚本，网页里不会用它"));
    auto* again = qobject_cast<QLineEdit*>(prop_editor(card_titled(QStringLiteral("重复")), QStringLiteral("几次")));
    ASSERT_NE(again, nullptr);
    again->setFocus();
    again->setText(QStringLiteral("3 * 2"));
    QTest::keyClick(again, Qt::Key_Shift);
    EXPECT_EQ(shown_mark(again), QString());
}

TEST_F(ValueMarkTest, FieldsThatTakeAnyTextHaveNone) {
    doc().add_to_selected("alert");
    doc().select(*doc().tree().root_brick());
    CardFrame* card = card_titled(QStringLiteral("弹窗"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(mark_beside(prop_editor(card, QStringLiteral("说什么"))), nullptr);
}

}  // namespace
}  // namespace tovani::testing
