// The box of a preview page's alert. The page's process waits for it, but
// the editor does not: the box is not modal, so the stage stays usable and
// closing the editor is not refused while it is up (a modal box would block
// the main window's close). The call waits in a local loop, which ends with
// the box, with its window, or when the application quits.

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>

#include "editor/ui/dialogs.h"
#include "editor/ui/message_boxes.h"

namespace tovani {

bool QtDialogs::page_alert(QWidget* parent, const QString& title, const QString& text, bool offer_silence) {
    if (QCoreApplication::closingDown()) return false;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (offer_silence) box->setCheckBox(new QCheckBox(QStringLiteral("不再显示这个网页的提示"), box));

    bool silence = false;
    QEventLoop loop;
    QObject::connect(box, &QMessageBox::finished, &loop, [&] {
        silence = box && box->checkBox() && box->checkBox()->isChecked();
        loop.quit();
    });
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    if (box) box->close();
    return silence;
}

}  // namespace tovani
