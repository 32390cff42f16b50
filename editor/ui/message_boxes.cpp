/*
 * Runs the editor's message boxes modally on the stack with exec(), relabelling Qt's standard
 * buttons in Chinese before they are shown.
 */
#include "editor/ui/message_boxes.h"

#include <QAbstractButton>

namespace tovani {

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool ask_yes_no(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                bool yes_is_default) {
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(yes_is_default ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    // Only a press of 是 matches here; Esc and the window's close button both count as the escape
    // button 否, so they give false.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

}  // namespace tovani
