#pragma once
// The editor's message boxes, with Chinese buttons whatever translation the
// toolkit has.

#include <QMessageBox>
#include <QString>

namespace tovani {

// One button, "确定".
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);

// "是" and "否", with "否" as the default unless `yes_is_default`; closing
// the box is "否".
bool ask_yes_no(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                bool yes_is_default = false);

}  // namespace tovani
