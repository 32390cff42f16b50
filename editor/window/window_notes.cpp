// The hint's short notes and the lasting warning beside it.
#include <QLabel>
#include <QTimer>

#include "editor/document/document.h"
#include "editor/page/page_builder.h"
#include "editor/ui/widget_style.h"
#include "editor/window/main_window.h"

namespace tovani {

namespace {

// A passing note stays for 5000 ms before the hint goes back to the page's state.
constexpr int NOTE_MS = 5000;
const QColor NOTE_GREEN(0x27, 0xAE, 0x60);
const QColor REFUSAL_ORANGE(0xE6, 0x7E, 0x22);  // the orange of the stage's warning marks

}  // namespace

void MainWindow::show_note(const QString& text) { show_passing(text, NOTE_GREEN); }

void MainWindow::show_refusal(const QString& title, const QString& text) {
    show_passing(title + QStringLiteral("：") + text, REFUSAL_ORANGE);
}

void MainWindow::show_passing(const QString& text, const QColor& colour) {
    // Created on the first note. When it fires, the hint shows the page builder's last failure, or
    // is cleared if there is none, so a note only covers a failure for a while.
    if (!note_timer_) {
        note_timer_ = new QTimer(this);
        note_timer_->setSingleShot(true);
        connect(note_timer_, &QTimer::timeout, this, [this] {
            const QString failure = pages_->last_failure();
            if (failure.isEmpty())
                clear_failure();
            else
                show_failure(failure);
        });
    }
    hint_->setText(text);
    hint_->setToolTip(text);
    set_foreground(hint_, colour);
    // Starting the timer again restarts one that is running, so a new note replaces the old one
    // and gets the full five seconds.
    note_timer_->start(NOTE_MS);
}

void MainWindow::end_note() {
    // start(0) cuts a showing note short so the restore runs on the next event-loop turn; with no
    // note showing it does nothing.
    if (note_timer_ && note_timer_->isActive()) note_timer_->start(0);
}

void MainWindow::show_warning(const QString& text) {
    warning_->setText(text);
    warning_->setToolTip(text);
    // Empty text hides the warning label entirely.
    warning_->setVisible(!text.isEmpty());
}

}  // namespace tovani
