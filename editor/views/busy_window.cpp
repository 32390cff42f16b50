#include "editor/views/busy_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tovani {

namespace {
constexpr int kShowDelayMs = 300;
}

BusyWindow::BusyWindow(QWidget* parent, const QString& text) : QDialog(parent), label_(new QLabel(text, this)) {
    setWindowTitle(QStringLiteral("请稍候"));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(label_);
    // Wide enough that a window manager's title bar, with its buttons, shows
    // the whole title and not "请…".
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 200);
}

void BusyWindow::set_text(const QString& text) { label_->setText(text); }

void BusyWindow::closeEvent(QCloseEvent* event) {
    if (closing_) event->accept();
    else event->ignore();
}

BusyScope::BusyScope(QWidget* parent, const QString& text) : window_(new BusyWindow(parent, text)) {
    // Quick loads finish before the window would only flash up.
    QTimer::singleShot(kShowDelayMs, window_, [w = window_] {
        if (!w->closing_) w->show();
    });
}

BusyScope::~BusyScope() {
    window_->closing_ = true;
    window_->hide();
    window_->deleteLater();
}

}  // namespace tovani
