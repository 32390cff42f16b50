// The box of a preview page's alert is not modal: the editor's window, and
// closing it, are not blocked while the box waits. The third of a run
// offers to show no more.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "editor/ui/dialogs.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

QMessageBox* shown_box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

TEST(PageAlertBox, LeavesTheWindowFreeAndOffersSilenceWhenAsked) {
    QtDialogs real;
    struct Seen {
        bool box = false, modal = true, offered = false;
        QString text;
    } seen;
    QTimer::singleShot(50, [&] {
        QMessageBox* box = shown_box();
        seen.box = box != nullptr;
        if (!box) return;
        seen.modal = QApplication::activeModalWidget() != nullptr || box->isModal();
        seen.text = box->text();
        seen.offered = box->checkBox() && box->checkBox()->text() == QStringLiteral("不再显示这个网页的提示");
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(real.page_alert(&win(), QStringLiteral("网页提示"), QStringLiteral("又来了"), true));
    EXPECT_TRUE(seen.box);
    EXPECT_FALSE(seen.modal);
    EXPECT_TRUE(seen.offered);
    EXPECT_EQ(seen.text, QStringLiteral("又来了"));

    // Without the offer there is no choice; closing its window ends the wait.
    auto* window = new QWidget;
    window->show();
    bool had_choice = true;
    QTimer::singleShot(50, [&] {
        QMessageBox* box = shown_box();
        had_choice = box && box->checkBox();
        delete window;
    });
    EXPECT_FALSE(real.page_alert(window, QStringLiteral("网页提示"), QStringLiteral("你好"), false));
    EXPECT_FALSE(had_choice);
    EXPECT_EQ(shown_box(), nullptr);
}

}  // namespace
}  // namespace tovani::testing
