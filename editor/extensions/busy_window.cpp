/*
 * A modal "please wait" dialog that the user cannot close, paired with a scope guard. BusyScope
 * shows it when constructed; its destructor sets closing_ so that closeEvent accepts, then closes
 * it, and WA_DeleteOnClose frees the window.
 */
#include "editor/extensions/busy_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tovani {

BusyWindow::BusyWindow(QWidget* parent, const QString& text) : QDialog(parent), label_(new QLabel(text, this)) {
    setWindowTitle(QStringLiteral("请稍候"));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(label_);
}

void BusyWindow::set_text(const QString& text) { label_->setText(text); }

void BusyWindow::closeEvent(QCloseEvent* event) {
    // Any close not started by BusyScope's destructor is ignored.
    if (closing_) event->accept();
    else event->ignore();
}

BusyScope::BusyScope(QWidget* parent, const QString& text) : window_(new BusyWindow(parent, text)) {
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->show();
}

BusyScope::~BusyScope() {
    window_->closing_ = true;
    window_->close();
}

}  // namespace tovani
