#include "editor/views/code_pane.h"

#include <malloc.h>

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/ui/fonts.h"

namespace tovani {

namespace {
// About what Qt takes in 15 ms.
constexpr std::size_t FILL_SLICE_BYTES = 128 * 1024;

// Whether Qt's blocks are the text's "\n" lines. Qt also ends a block at a
// lone "\r", at U+2029 and at U+FDD0 / U+FDD1; the line diff does not, so a
// page with one of those (from a property's text) is set whole.
bool blocks_are_lines(std::string_view text) {
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n') return false;
    for (std::string_view separator : {"\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
        if (text.find(separator) != std::string_view::npos) return false;
    return true;
}
}  // namespace

CodePane::CodePane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The page is read here, not written: Tab moves on instead of inserting.
    setTabChangesFocus(true);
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
        if (!writing_) typed_ = true;
    });
    fill_timer_.setInterval(0);
    connect(&fill_timer_, &QTimer::timeout, this, &CodePane::fill_slice);
}

void CodePane::show_page(const std::string& page) {
    if (typed_) {
        fill_timer_.stop();
        // The raw text keeps what toPlainText would change (no-break spaces,
        // U+2028); between blocks it has U+2029, which is a "\n" here.
        QString raw = document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, u'\n');
        shown_ = raw.toStdString();
        shown_are_lines_ = true;
        typed_ = false;
    }
    const bool page_lines = blocks_are_lines(page);
    if (!page_lines || !shown_are_lines_) {
        fill_timer_.stop();
        std::string().swap(filling_to_);
        write([&] { setPlainText(QString::fromStdString(page)); });
        shown_ = page;
        shown_are_lines_ = page_lines;
        return;
    }
    if (filling()) {
        carry_fill_to(page);
        return;
    }
    const std::vector<LineHunk> hunks = line_hunks(shown_, page);
    std::size_t new_bytes = 0;
    for (const LineHunk& hunk : hunks) new_bytes += hunk.new_end - hunk.new_begin;
    if (new_bytes <= FILL_SLICE_BYTES) {
        if (!hunks.empty()) write([&] { replace_lines(hunks, page); });
        shown_ = page;
        std::string().swap(filling_to_);
        return;
    }
    // Up to the first change the lines are the same in both (and the bytes).
    const LineHunk& first = hunks.front();
    cut_at(first.old_first, first.new_begin);
    filling_to_ = page;
    fill_slice();
    if (shown_.size() < filling_to_.size()) fill_timer_.start();
}

void CodePane::carry_fill_to(const std::string& page) {
    // The lines written so far follow the changes that lie within them; the
    // fill then goes on from the new page. Starting it again from the first
    // change would never end while someone types near the top.
    const std::vector<LineHunk> hunks = line_hunks(filling_to_, page);
    const auto written_lines = static_cast<std::size_t>(std::count(shown_.begin(), shown_.end(), '\n'));
    std::vector<LineHunk> within;
    std::size_t written = shown_.size();  // in bytes of the new page, once `within` is applied
    const LineHunk* across = nullptr;
    for (const LineHunk& hunk : hunks) {
        if (hunk.old_first >= written_lines) break;
        if (hunk.old_first + hunk.old_count > written_lines) {
            across = &hunk;
            break;
        }
        within.push_back(hunk);
        written = written + (hunk.new_end - hunk.new_begin) - (hunk.old_end - hunk.old_begin);
    }
    if (!within.empty()) write([&] { replace_lines(within, page); });
    if (across) {
        // A change across the end of what is written: from its first line on, the fill writes again.
        write([&] { remove_from(across->old_first); });
        written = across->new_begin;
    }
    shown_.assign(page, 0, written);
    filling_to_ = page;
    if (shown_.size() == filling_to_.size()) fill_slice();  // finishes
}

void CodePane::write(const std::function<void()>& change) {
    writing_ = true;
    // Turning undo off also forgets the steps typed before, as a new text does.
    document()->setUndoRedoEnabled(false);
    change();
    document()->setUndoRedoEnabled(true);
    writing_ = false;
}

int CodePane::line_start(std::size_t line) const {
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(line));
    return block.isValid() ? block.position() : document()->characterCount() - 1;
}

void CodePane::remove_from(std::size_t line) {
    QTextCursor cursor(document());
    cursor.setPosition(line_start(line));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CodePane::replace_lines(const std::vector<LineHunk>& hunks, const std::string& page) {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // From the last hunk back, so the lines before each one keep their numbers.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        cursor.setPosition(line_start(hunk->old_first));
        cursor.setPosition(line_start(hunk->old_first + hunk->old_count), QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromUtf8(page.data() + hunk->new_begin,
                                            static_cast<qsizetype>(hunk->new_end - hunk->new_begin)));
    }
    cursor.endEditBlock();
}

void CodePane::cut_at(std::size_t line, std::size_t bytes) {
    write([&] {
        if (shown_.size() - bytes > bytes) {
            // Less to keep than to take away: the kept lines are written anew.
            setPlainText(QString::fromUtf8(shown_.data(), static_cast<qsizetype>(bytes)));
        } else {
            remove_from(line);
        }
    });
    shown_.resize(bytes);
}

void CodePane::fill_slice() {
    // Whole lines of about FILL_SLICE_BYTES, appended at the end.
    std::size_t end = std::min(filling_to_.size(), shown_.size() + FILL_SLICE_BYTES);
    if (end < filling_to_.size()) {
        const std::size_t newline = filling_to_.find('\n', end);
        end = newline == std::string::npos ? filling_to_.size() : newline + 1;
    }
    const std::size_t from = shown_.size();
    write([&] {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromUtf8(filling_to_.data() + from, static_cast<qsizetype>(end - from)));
    });
    shown_.append(filling_to_, from, end - from);
    if (shown_.size() == filling_to_.size()) {
        fill_timer_.stop();
        std::string().swap(filling_to_);
        // A fill follows a large change (a project opened): the C library
        // gives the memory its many slices and the old page left free back
        // to the system, or it stays counted against the editor.
        malloc_trim(0);
    }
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
