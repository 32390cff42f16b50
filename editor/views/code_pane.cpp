#include "editor/views/code_pane.h"

#include <QApplication>
#include <QPainter>

#include "editor/ui/fonts.h"

namespace tovani {

CodePane::CodePane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(ui_font(QStringLiteral("Consolas"), 9));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(8);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    colours.setColor(QPalette::Text, QColor(0x9c, 0xdc, 0xfe));
    setPalette(colours);

    setCursorWidth(0);  // the white cursor below replaces Qt's own
    const int flash = QApplication::cursorFlashTime();
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        cursor_on_ = !cursor_on_;
        viewport()->update();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus()) restart_blink();
    });
}

void CodePane::restart_blink() {
    cursor_on_ = true;
    blink_.start();
    viewport()->update();
}

void CodePane::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    restart_blink();
}

void CodePane::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    blink_.stop();
    cursor_on_ = false;
    viewport()->update();
}

void CodePane::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!cursor_on_ || !hasFocus()) return;
    QPainter painter(viewport());
    const QRect at = cursorRect();
    painter.fillRect(QRect(at.left(), at.top(), 1, at.height()), Qt::white);
}

}  // namespace tovani
