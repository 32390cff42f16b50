/*
 * Implements Dialogs with real widgets. Each message call goes to the shared message-box helpers
 * with its icon. Both file calls build a FileChooser::Request for FileChooser::ask; opening passes
 * no default suffix and no initial name.
 */
#include "editor/ui/dialogs.h"

#include <QDesktopServices>
#include <QUrl>

#include "editor/ui/file_chooser.h"
#include "editor/ui/message_boxes.h"

namespace tovani {

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text, bool yes_is_default) {
    return ask_yes_no(parent, QMessageBox::Question, title, text, yes_is_default);
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    show_message(parent, QMessageBox::Information, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    show_message(parent, QMessageBox::Critical, title, text);
}

QString QtDialogs::getOpenFileName(QWidget* parent, const QStringList& filters) {
    return FileChooser::ask(parent, {FileChooser::Purpose::Open, filters, {}, {}});
}

QString QtDialogs::getSaveFileName(QWidget* parent, const QStringList& filters, const QString& default_suffix,
                                   const QString& initial_name) {
    // The fields follow Request's order: purpose, filters, default suffix, initial name.
    return FileChooser::ask(parent, {FileChooser::Purpose::Save, filters, default_suffix, initial_name});
}

bool QtDialogs::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace tovani
