#include "editor/views/code_pane.h"

#include <QApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/ui/fonts.h"
#include "editor/views/line_diff.h"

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
    // Anything not written by show_page (typing, pasting, setPlainText)
    // means the held text is no longer known without reading it back.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!patching_) typed_ = true;
    });
}

void CodePane::show_page(const std::string& page) {
    if (typed_) {
        shown_ = toPlainText().toStdString();
        typed_ = false;
    }
    patch_to(page);
    shown_ = page;
}

void CodePane::patch_to(const std::string& page) {
    const std::vector<LineHunk> hunks = line_hunks(shown_, page);
    if (hunks.empty()) return;
    QTextDocument* text = document();
    patching_ = true;
    std::size_t changed = 0;
    for (const LineHunk& hunk : hunks) changed += hunk.new_end - hunk.new_begin;
    if (changed > page.size() / 2) {
        // Mostly new (another project opened): a new text is quicker than
        // taking the old one apart, and Qt then lays out only the lines it
        // shows, not every line inserted (a third of the memory).
        setPlainText(QString::fromStdString(page));
        patching_ = false;
        return;
    }
    // Like a whole new text, the replacement is no step the pane's own undo
    // can take back; turning undo off also forgets the steps typed before.
    text->setUndoRedoEnabled(false);
    QTextCursor cursor(text);
    cursor.beginEditBlock();
    const auto line_start = [text](std::size_t line) {
        const QTextBlock block = text->findBlockByNumber(static_cast<int>(line));
        return block.isValid() ? block.position() : text->characterCount() - 1;
    };
    // From the last hunk back, so the lines before each one keep their numbers.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        cursor.setPosition(line_start(hunk->old_first));
        cursor.setPosition(line_start(hunk->old_first + hunk->old_count), QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromUtf8(page.data() + hunk->new_begin,
                                            static_cast<qsizetype>(hunk->new_end - hunk->new_begin)));
    }
    cursor.endEditBlock();
    text->setUndoRedoEnabled(true);
    patching_ = false;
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
