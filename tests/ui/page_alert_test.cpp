// The box of a preview page's alert, confirm or prompt is not modal: the
// editor's window, and closing it, are not blocked while the box waits.
// Closing the window answers "取消". The third of a run offers to show no more.
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/ui/dialogs.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

QDialog* shown_box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(widget);
            box && box->isVisible() && box->windowTitle() == QStringLiteral("网页提示"))
            return box;
    return nullptr;
}

QStringList button_texts(QDialog* box) {
    QStringList texts;
    for (QPushButton* button : box->findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

QPushButton* button(QDialog* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Runs `act` once with the box, as soon as one is up; the box waits in a
// loop of its own, in which this poll runs.
class WhenBoxUp {
public:
    explicit WhenBoxUp(std::function<void(QDialog*)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QDialog* box = shown_box()) {
                poll_.stop();
                seen_ = true;
                act_(box);
            }
        });
        poll_.start(10);
    }
    bool seen() const { return seen_; }

private:
    std::function<void(QDialog*)> act_;
    QTimer poll_;
    bool seen_ = false;
};

// Types `text` as keys that carry it (QTest::keyClicks takes ASCII only).
void type_text(QWidget* widget, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

PageBox page_box(PageBox::Kind kind, const QString& text, const QString& value = {}, bool offer = false) {
    return {kind, QStringLiteral("网页提示"), text, value, offer};
}

TEST(PageAlertBox, LeavesTheWindowFreeAndOffersSilenceWhenAsked) {
    QtDialogs real;
    struct Seen {
        bool box = false, modal = true, offered = false;
        QString text;
    } seen;
    WhenBoxUp answer([&](QDialog* box) {
        seen.box = true;
        seen.modal = QApplication::activeModalWidget() != nullptr || box->isModal();
        for (QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty()) seen.text = label->text();
        auto* offer = box->findChild<QCheckBox*>();
        seen.offered = offer && offer->text() == QStringLiteral("不再显示这个网页的提示");
        if (offer) offer->setChecked(true);
        button(box, QStringLiteral("确定"))->click();
    });
    const PageBoxAnswer answered =
        real.page_box(&win(), page_box(PageBox::Kind::Alert, QStringLiteral("又来了"), {}, true));
    EXPECT_TRUE(answered.silence);
    EXPECT_TRUE(seen.box);
    EXPECT_FALSE(seen.modal);
    EXPECT_TRUE(seen.offered);
    EXPECT_EQ(seen.text, QStringLiteral("又来了"));

    // Without the offer there is no choice; closing its window ends the wait.
    auto* window = new QWidget;
    window->show();
    bool had_choice = true;
    WhenBoxUp close([&](QDialog* box) {
        had_choice = box->findChild<QCheckBox*>() != nullptr;
        delete window;
    });
    EXPECT_FALSE(real.page_box(window, page_box(PageBox::Kind::Alert, QStringLiteral("你好"))).silence);
    EXPECT_FALSE(had_choice);
    EXPECT_EQ(shown_box(), nullptr);
}

// Each kind of box with its buttons, and what the user's answer gives.
TEST(PageAlertBox, ConfirmAndPromptAnswerWhatTheUserChose) {
    const auto click = [](const char* text) {
        return [text](QDialog* box) { button(box, QString::fromUtf8(text))->click(); };
    };
    struct Case {
        const char* name;
        PageBox::Kind kind;
        QString value;  // a prompt's first answer
        std::function<void(QDialog*)> act;
        QStringList buttons;
        bool accepted;
        QString answer;
    };
    const QString name = QStringLiteral("小明");
    const std::vector<Case> cases = {
        {"alert", PageBox::Kind::Alert, {}, click("确定"), {"确定"}, true, {}},
        {"confirm yes", PageBox::Kind::Confirm, {}, click("确定"), {"确定", "取消"}, true, {}},
        {"confirm no", PageBox::Kind::Confirm, {}, click("取消"), {"确定", "取消"}, false, {}},
        {"confirm Esc", PageBox::Kind::Confirm, {}, [](QDialog* box) { QTest::keyClick(box, Qt::Key_Escape); },
         {"确定", "取消"}, false, {}},
        {"prompt kept", PageBox::Kind::Prompt, name, click("确定"), {"确定", "取消"}, true, name},
        // The offered answer is selected: typing replaces it, Return is "确定".
        {"prompt typed", PageBox::Kind::Prompt, name,
         [](QDialog* box) {
             QLineEdit* entry = box->findChild<QLineEdit*>();
             ASSERT_NE(entry, nullptr);
             ASSERT_TRUE(entry->hasFocus());
             type_text(entry, QStringLiteral("小红 & <b>"));
             QTest::keyClick(entry, Qt::Key_Return);
         },
         {"确定", "取消"}, true, QStringLiteral("小红 & <b>")},
        {"prompt cancelled", PageBox::Kind::Prompt, name,
         [](QDialog* box) {
             type_text(box->findChild<QLineEdit*>(), QStringLiteral("不告诉你"));
             button(box, QStringLiteral("取消"))->click();
         },
         {"确定", "取消"}, false, {}},
    };
    QtDialogs real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList buttons;
        QString shown_value = QStringLiteral("(no entry)");
        bool modal = true, offered = true;
        WhenBoxUp answer([&](QDialog* box) {
            buttons = button_texts(box);
            if (auto* entry = box->findChild<QLineEdit*>()) shown_value = entry->text();
            modal = QApplication::activeModalWidget() != nullptr || box->isModal();
            offered = box->findChild<QCheckBox*>() != nullptr;
            c.act(box);
        });
        const PageBoxAnswer answered = real.page_box(&win(), page_box(c.kind, QStringLiteral("问一下"), c.value));
        EXPECT_TRUE(answer.seen());
        EXPECT_FALSE(modal);
        EXPECT_FALSE(offered);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(shown_value, c.kind == PageBox::Kind::Prompt ? c.value : QStringLiteral("(no entry)"));
        EXPECT_EQ(answered.accepted, c.accepted);
        EXPECT_EQ(answered.value, c.answer);
        EXPECT_FALSE(answered.silence);
        EXPECT_EQ(shown_box(), nullptr);
    }
}

// The window closes while the box is up; the page hears "取消", and from a
// closed window at once, without a box.
TEST(PageAlertBox, ClosingTheWindowAnswersCancel) {
    QtDialogs real;
    for (PageBox::Kind kind : {PageBox::Kind::Confirm, PageBox::Kind::Prompt}) {
        SCOPED_TRACE(int(kind));
        auto window = std::make_unique<QWidget>();
        window->show();
        bool closed = false;
        WhenBoxUp close([&](QDialog*) { closed = window->close(); });
        const PageBoxAnswer answered =
            real.page_box(window.get(), page_box(kind, QStringLiteral("再来一次？"), QStringLiteral("好"), true));
        EXPECT_TRUE(closed);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(answered.accepted);
        EXPECT_TRUE(answered.value.isEmpty());
        EXPECT_FALSE(answered.silence);
        EXPECT_EQ(shown_box(), nullptr);

        WhenBoxUp never([](QDialog* box) { box->reject(); });
        EXPECT_FALSE(real.page_box(window.get(), page_box(kind, QStringLiteral("还在吗？"))).accepted);
        EXPECT_FALSE(never.seen());
    }
}

// A page's text is its own: shown as typed, never as mark-up, and a text of
// megabytes by its beginning.
TEST(PageAlertBox, ShowsThePagesTextAsPlainText) {
    QtDialogs real;
    for (const QString& text : {QStringLiteral("<b>粗</b> & <img src=x>"), QString(2'000'000, QLatin1Char('x'))}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        WhenBoxUp answer([&](QDialog* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty()) shown = label->text(), format = label->textFormat();
            box->accept();
        });
        real.page_box(&win(), page_box(PageBox::Kind::Alert, text));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text.size() > 3000 ? text.left(3000) + QStringLiteral("…") : text);
    }
}

}  // namespace
}  // namespace tovani::testing
