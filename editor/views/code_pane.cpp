/*
 * A scrolled pane that shows a page's text and lets it be typed into, moved through, selected,
 * copied and undone, keeping cursor and view on the same text when a new page arrives. Positions
 * are byte offsets into the UTF-8 text held by a PaneText; each line is laid out by a QTextLayout
 * cached by the line's bytes, and utf16_index and utf8_offset convert between byte offsets and
 * layout indices. show_page compares small pages at once and hands large ones to preparer_, whose
 * result take_prepared adopts. Every change goes through follow, which moves cursor and anchor,
 * resets the scroll ranges and repaints.
 */
#include "editor/views/code_pane.h"

#include "editor/text/long_lines.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include "editor/core/unicode.h"
#include "editor/ui/fonts.h"

namespace tovani {

namespace {

// Inner padding on every side.
constexpr int MARGIN = 8;
// Tabs, which only typing or pasting brings in, stand as wide as Qt's text views make them.
constexpr qreal TAB_STOP = 80;
// Laid-out lines kept; a screenful is some fifty.
constexpr std::size_t KEPT_LAYOUTS = 256;
// A page this large is prepared on a thread: splitting a page of a million
// bricks into its lines and finding what changed takes longer than a frame.
constexpr std::size_t PREPARED_ELSEWHERE_BYTES = std::size_t{1} << 20;
// Far enough for a line of a million characters, and within Qt's fixed-point range.
constexpr qreal LINE_WIDTH = 1 << 24;

enum class Move { NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine,
                  NextPage, PreviousPage, StartOfLine, EndOfLine, StartOfText, EndOfText };

struct MoveKey {
    QKeySequence::StandardKey move, select;
    Move where;
};

// Each move paired with its selecting form; move_by_key tries them in this order, and event()
// claims both forms so no window shortcut takes them.
const MoveKey MOVE_KEYS[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::NextChar},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::PreviousChar},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::NextWord},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::PreviousWord},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::NextLine},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::PreviousLine},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::NextPage},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PreviousPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::StartOfLine},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::EndOfLine},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::StartOfText},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::EndOfText},
};

// Keys the pane edits with, besides moves and plain text: while it has the
// focus they are its own, not the window's shortcuts.
const QKeySequence::StandardKey EDIT_KEYS[] = {
    QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
    QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord, QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
};

// Text counts as typed only when it is non-empty, comes without Ctrl or Meta and each character
// prints or is a tab, so Ctrl+letter reaches shortcuts and the control characters some keys carry
// never go in.
bool is_typed_text(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == u'\t'; });
}

// Line breaks as the pane keeps them: pasted "\r\n" and Qt's own separators become "\n".
std::string as_pane_text(QString text) {
    // "\r\n" is replaced first, so a Windows break becomes one "\n" rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text.toStdString();
}

// The characters a double-click gathers into one word: letters, digits and underscore.
bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

CodePane::CodePane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(ui_font(QStringLiteral("Consolas"), 9));
    setFrameShape(QFrame::NoFrame);
    // Both bars stay hidden, yet their values hold the view: the vertical value is the top line
    // and the horizontal value the pixels scrolled across.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    colours.setColor(QPalette::Text, QColor(0x9c, 0xdc, 0xfe));
    setPalette(colours);
    // Rounded up so rows never overlap; recomputed with the layouts on a font change.
    line_height_ = qCeil(QFontMetricsF(font()).height());
    verticalScrollBar()->setSingleStep(1);

    const int flash = QApplication::cursorFlashTime();
    // Each timeout toggles the cursor once, so half the flash time makes one full blink per flash
    // time; a flash time of zero or less falls back to 500 ms.
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        cursor_on_ = !cursor_on_;
        viewport()->update();
    });
    // Ticks only while a drag is outside the view, scrolling toward the pointer.
    drag_scroll_.setInterval(50);
    connect(&drag_scroll_, &QTimer::timeout, this, &CodePane::scroll_while_dragging);
    update_scroll_ranges();
}

CodePane::~CodePane() = default;

std::shared_ptr<const std::string> CodePane::as_shown(std::shared_ptr<const std::string> page) {
    // A line of many megabytes would hold the window while Qt lays it out.
    if (has_overlong_line(*page)) return std::make_shared<const std::string>(with_long_lines_cut(*page));
    // With no overlong line the same shared page is returned, so nothing is copied.
    return page;
}

void CodePane::show_page(std::shared_ptr<const std::string> page) {
    // Comparing with a large text takes as long as preparing a large page.
    if (page->size() < PREPARED_ELSEWHERE_BYTES && text_.text().size() < PREPARED_ELSEWHERE_BYTES) {
        preparer_.stop();
        // The top line's start is taken before the text changes, so follow_page can find where
        // that text went.
        const std::size_t old_top = top_line();
        const std::size_t top_offset = text_.line_start(old_top);
        follow_page(text_.show(*as_shown(std::move(page))), old_top, top_offset);
        return;
    }
    preparer_.start(
        [before = text_.shared_text(), version = text_.version(), page = std::move(page)](const std::atomic<bool>&) {
            return std::optional(PaneText::prepare(before, version, as_shown(page)));
        },
        [this](PaneText::Prepared prepared) {
            // Marked finished before the result is taken, since taking it may start a new
            // preparation through show_page.
            preparer_.finished();
            take_prepared(std::move(prepared));
        });
}

void CodePane::take_prepared(PaneText::Prepared prepared) {
    const std::size_t old_top = top_line();
    const std::size_t top_offset = text_.line_start(old_top);
    // The page is kept before `prepared` is moved into adopt, so it can be prepared again if adopt
    // refuses.
    const std::shared_ptr<const std::string> page = prepared.text;
    if (std::optional<PaneText::Changes> changes = text_.adopt(std::move(prepared))) {
        follow_page(*changes, old_top, top_offset);
    } else {
        // Typed into meanwhile: the page is prepared again from what the pane holds now.
        show_page(page);
    }
}

void CodePane::follow_page(const PaneText::Changes& changes, std::size_t old_top, std::size_t top_offset) {
    // No change moves nothing, so cursor, selection and view stay as they are.
    if (changes.empty()) return;
    // The cursor and anchor ride along with the changed text instead of jumping to the last
    // change.
    follow(changes, false);
    // The view stays on its text; when that text itself was replaced (many
    // lines changed at once), it stays on its line.
    const std::size_t top = PaneText::replaced(top_offset, changes) ? old_top
                                                                    : text_.line_of(PaneText::moved(top_offset, changes));
    // Held at the last line; the bar's own range clamps it further so the view never scrolls past
    // the text.
    verticalScrollBar()->setValue(static_cast<int>(std::min(top, text_.line_count() - 1)));
}

void CodePane::follow(const PaneText::Changes& changes, bool cursor_to_end) {
    if (cursor_to_end) {
        // After an edit, undo or redo the cursor lands just after the last change's insertion with
        // no selection: two characters typed over bytes 10 to 14 give from 10, inserted 2, cursor
        // 12.
        cursor_ = anchor_ = changes.back().from + changes.back().inserted;
    } else {
        cursor_ = PaneText::moved(cursor_, changes);
        anchor_ = PaneText::moved(anchor_, changes);
    }
    // The column goal is forgotten, so the next vertical move takes it from the cursor's new
    // place.
    goal_x_ = -1;
    update_scroll_ranges();
    viewport()->update();
}

// Geometry

std::size_t CodePane::top_line() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

std::size_t CodePane::lines_in_view() const {
    // At least one, so a tiny view still pages by a line: a height of 200 with lines of 16 gives
    // (200 − 8) / 16 = 12.
    return static_cast<std::size_t>(std::max(1, (viewport()->height() - MARGIN) / line_height_));
}

int CodePane::line_top(std::size_t line) const {
    const std::size_t top = top_line();
    const qint64 margin = top == 0 ? MARGIN : 0;
    const qint64 y = margin + (static_cast<qint64>(line) - static_cast<qint64>(top)) * line_height_;
    // Clamped so lines far from the view, a million lines down, still give a y that fits an int.
    return static_cast<int>(std::clamp<qint64>(y, -(1 << 28), 1 << 28));
}

int CodePane::text_left() const { return MARGIN - horizontalScrollBar()->value(); }

void CodePane::update_scroll_ranges() {
    const auto lines = static_cast<qint64>(text_.line_count());
    const auto fit = static_cast<qint64>(lines_in_view());
    // The range stops where the last line reaches the bottom: 100 lines with 12 in view give 0 to
    // 88, capped at INT_MAX.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(std::max<qint64>(0, lines - fit), INT_MAX)));
    verticalScrollBar()->setPageStep(static_cast<int>(fit));
    // Bytes times a character's width: a bound, exact for the page's own ASCII.
    const qreal widest = static_cast<qreal>(text_.longest_line()) * QFontMetricsF(font()).horizontalAdvance(u'x');
    const int room = viewport()->width() - 2 * MARGIN;
    // The width is capped at LINE_WIDTH, the width each layout's row is given, before the visible
    // room is taken off.
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::min<qreal>(widest, LINE_WIDTH)) - room));
    horizontalScrollBar()->setPageStep(std::max(1, room));
    horizontalScrollBar()->setSingleStep(20);
}

QTextLayout& CodePane::layout_of(std::size_t line) const {
    const std::string_view bytes = text_.line(line);
    // Layouts are found by the line's bytes, so equal lines share one and an edited line simply
    // finds none; only a font change must drop them.
    auto found = layouts_.find(bytes);
    if (found != layouts_.end()) return *found->second;
    // The cache is emptied whole once full, so a reference from layout_of stays good only until a
    // later call that fills it.
    if (layouts_.size() >= KEPT_LAYOUTS) layouts_.clear();
    auto layout = std::make_unique<QTextLayout>(
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TAB_STOP);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    // One unwrapped row per layout; every lookup reads it as lineAt(0).
    QTextLine row = layout->createLine();
    if (row.isValid()) row.setLineWidth(LINE_WIDTH);
    layout->endLayout();
    return *layouts_.emplace(std::string(bytes), std::move(layout)).first->second;
}

void CodePane::forget_layouts() const { layouts_.clear(); }

qreal CodePane::x_of(std::size_t offset) const {
    const std::size_t line = text_.line_of(offset);
    // The byte offset within the line becomes a UTF-16 index; the x returned is in layout
    // coordinates, without text_left.
    const int index = utf16_index(text_.line(line), offset - text_.line_start(line));
    const QTextLine row = layout_of(line).lineAt(0);
    return row.isValid() ? row.cursorToX(index) : 0;
}

std::size_t CodePane::offset_at(QPoint point) const {
    const int first_top = line_top(top_line());
    qint64 line = static_cast<qint64>(top_line()) + (point.y() - first_top) / line_height_;
    // Above the first row the rounding goes the other way, so a point just above it maps to the
    // line before: first_top 8, lines of 16, y 3 gives top − 1 − (8 − 3 − 1) / 16 = top − 1, where
    // plain division would give the top line.
    if (point.y() < first_top) line = static_cast<qint64>(top_line()) - 1 - (first_top - point.y() - 1) / line_height_;
    // A point above or below the text lands on the first or last line.
    line = std::clamp<qint64>(line, 0, static_cast<qint64>(text_.line_count()) - 1);
    const auto at = static_cast<std::size_t>(line);
    const QTextLine row = layout_of(at).lineAt(0);
    // The x is measured from the text's left, so horizontal scrolling counts.
    const int index = row.isValid() ? row.xToCursor(point.x() - text_left()) : 0;
    return text_.line_start(at) + utf8_offset(text_.line(at), index);
}

QRect CodePane::cursor_rect() const {
    const int x = text_left() + qRound(x_of(cursor_));
    return QRect(x, line_top(text_.line_of(cursor_)), 1, line_height_);
}

// Painting

void CodePane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int height = viewport()->height();
    const qreal space = QFontMetricsF(font()).horizontalAdvance(u' ');
    // Painting stops at the first line whose top falls below the view.
    for (std::size_t line = top_line(); line < text_.line_count() && line_top(line) < height; ++line) {
        const QPointF at(text_left(), line_top(line));
        QTextLayout& layout = layout_of(line);
        QList<QTextLayout::FormatRange> selected;
        const std::size_t start = text_.line_start(line), end = text_.line_end(line);
        // A line is touched when the selection starts at or before its end and ends after its
        // start, which also catches an empty line inside it.
        if (has_selection() && selection_start() <= end && selection_end() > start) {
            const std::string_view bytes = text_.line(line);
            QTextLayout::FormatRange range;
            // The selection's bytes are clipped to the line and turned into UTF-16 indices for the
            // layout.
            range.start = utf16_index(bytes, std::max(selection_start(), start) - start);
            range.length = utf16_index(bytes, std::min(selection_end(), end) - start) - range.start;
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            selected.append(range);
            // A selected line break shows as a space's width after the line.
            if (selection_end() > end && end < text_.size()) {
                const QTextLine row = layout.lineAt(0);
                const qreal right = row.isValid() ? row.naturalTextWidth() : 0;
                painter.fillRect(QRectF(at.x() + right, at.y(), space, line_height_), palette().highlight());
            }
        }
        layout.draw(&painter, at, selected);
    }
    // The cursor shows only while the pane has the focus and the blink is on.
    if (cursor_on_ && hasFocus()) painter.fillRect(cursor_rect(), Qt::white);
}

void CodePane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_ranges();
}

// The view is drawn from the bars' values, so a scroll needs only a repaint.
void CodePane::scrollContentsBy(int, int) { viewport()->update(); }

void CodePane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        line_height_ = qCeil(QFontMetricsF(font()).height());
        // Layouts carry the font, so they are dropped and rebuilt on demand.
        forget_layouts();
        update_scroll_ranges();
    }
}

// The cursor and the view

void CodePane::set_cursor_position(std::size_t offset, bool keep_anchor) {
    // Clamped to the text and moved back to a character's start, so the cursor never sits inside a
    // UTF-8 sequence.
    cursor_ = unicode::character_start(text_.text(), std::min(offset, text_.size()));
    if (!keep_anchor) anchor_ = cursor_;
    goal_x_ = -1;
    ensure_cursor_visible();
    if (hasFocus()) restart_blink();
    viewport()->update();
}

void CodePane::ensure_cursor_visible() {
    const std::size_t line = text_.line_of(cursor_);
    const std::size_t top = top_line(), fit = lines_in_view();
    // The view scrolls only as far as needed to bring the cursor's line in.
    if (line < top) verticalScrollBar()->setValue(static_cast<int>(line));
    else if (line >= top + fit) verticalScrollBar()->setValue(static_cast<int>(line - fit + 1));

    QScrollBar* across = horizontalScrollBar();
    const int x = qRound(x_of(cursor_));
    const int room = std::max(1, viewport()->width() - 2 * MARGIN);
    // The horizontal range is only a bound from byte counts; a cursor past it widens the maximum
    // so it can still be reached.
    if (x > across->maximum() + room) across->setMaximum(x - room);
    // A horizontal scroll leaves a quarter of the room beside the cursor: room 400 and x 1000 past
    // the view give 1000 − 400 + 100 = 700, putting the cursor at 300.
    if (x < across->value()) across->setValue(std::max(0, x - room / 4));
    else if (x > across->value() + room) across->setValue(x - room + room / 4);
}

std::size_t CodePane::next_position(std::size_t offset, bool words) const {
    const std::size_t line = text_.line_of(offset);
    // At a line's end the next position is one byte on, across the "\n", onto the next line; the
    // text's end holds it.
    if (offset >= text_.line_end(line)) return std::min(offset + 1, text_.size());
    const std::string_view bytes = text_.line(line);
    const int index = utf16_index(bytes, offset - text_.line_start(line));
    const int next = layout_of(line).nextCursorPosition(index, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return text_.line_start(line) + utf8_offset(bytes, next);
}

std::size_t CodePane::previous_position(std::size_t offset, bool words) const {
    const std::size_t line = text_.line_of(offset);
    // At a line's start the previous position is one byte back, across the break before it; offset
    // 0 stays.
    if (offset <= text_.line_start(line)) return offset > 0 ? offset - 1 : 0;
    const std::string_view bytes = text_.line(line);
    const int index = utf16_index(bytes, offset - text_.line_start(line));
    const int previous =
        layout_of(line).previousCursorPosition(index, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return text_.line_start(line) + utf8_offset(bytes, previous);
}

std::size_t CodePane::vertical_move(std::size_t lines_down) const {
    // `lines_down` wraps for moves up, as unsigned arithmetic does.
    const auto line = static_cast<qint64>(text_.line_of(cursor_)) + static_cast<qint64>(lines_down);
    if (line < 0) return 0;
    if (line >= static_cast<qint64>(text_.line_count())) return text_.size();
    const auto at = static_cast<std::size_t>(line);
    const QTextLine row = layout_of(at).lineAt(0);
    // The column is kept in pixels, not characters, so it lines up across tabs and wide
    // characters.
    const int index = row.isValid() ? row.xToCursor(goal_x_) : 0;
    return text_.line_start(at) + utf8_offset(text_.line(at), index);
}

bool CodePane::move_by_key(QKeyEvent* key) {
    for (const MoveKey& entry : MOVE_KEYS) {
        const bool select = key->matches(entry.select);
        if (!select && !key->matches(entry.move)) continue;
        const std::size_t line = text_.line_of(cursor_);
        const auto page = static_cast<std::size_t>(lines_in_view());
        std::size_t to = cursor_;
        const bool vertical = entry.where == Move::NextLine || entry.where == Move::PreviousLine ||
                              entry.where == Move::NextPage || entry.where == Move::PreviousPage;
        // The goal comes from the cursor at the first vertical move and is kept through those that
        // follow.
        if (vertical && goal_x_ < 0) goal_x_ = x_of(cursor_);
        switch (entry.where) {
        case Move::NextChar: to = next_position(cursor_, false); break;
        case Move::PreviousChar: to = previous_position(cursor_, false); break;
        case Move::NextWord: to = next_position(cursor_, true); break;
        case Move::PreviousWord: to = previous_position(cursor_, true); break;
        case Move::NextLine: to = vertical_move(1); break;
        case Move::PreviousLine: to = vertical_move(static_cast<std::size_t>(-1)); break;
        case Move::NextPage: to = vertical_move(page); break;
        // `0 - page` wraps like −1 and so moves up by a page.
        case Move::PreviousPage: to = vertical_move(0 - page); break;
        case Move::StartOfLine: to = text_.line_start(line); break;
        case Move::EndOfLine: to = text_.line_end(line); break;
        case Move::StartOfText: to = 0; break;
        case Move::EndOfText: to = text_.size(); break;
        }
        // set_cursor_position clears the goal, so it is saved here and put back after a vertical
        // move.
        const qreal goal = goal_x_;
        if (entry.where == Move::NextPage || entry.where == Move::PreviousPage) {
            const int step = static_cast<int>(page);
            QScrollBar* bar = verticalScrollBar();
            // Page moves scroll the view by a page too, so the cursor keeps its place on screen.
            bar->setValue(bar->value() + (entry.where == Move::NextPage ? step : -step));
        }
        set_cursor_position(to, select);
        if (vertical) goal_x_ = goal;
        return true;
    }
    return false;
}

// Editing

void CodePane::replace_selection(const std::string& with, bool joins_typing) {
    // The selection, empty or not, is replaced as one change, after which the cursor sits after
    // the inserted text.
    follow({text_.type(selection_start(), selection_end(), with, joins_typing)}, true);
    ensure_cursor_visible();
    if (hasFocus()) restart_blink();
}

void CodePane::insert_text(const QString& typed) { replace_selection(as_pane_text(typed)); }

void CodePane::select_all() {
    anchor_ = 0;
    cursor_ = text_.size();
    goal_x_ = -1;
    viewport()->update();
}

QString CodePane::selected_text() const {
    const std::string& text = text_.text();
    return QString::fromUtf8(text.data() + selection_start(), static_cast<qsizetype>(selection_end() - selection_start()));
}

void CodePane::copy() const {
    if (has_selection()) QApplication::clipboard()->setText(selected_text());
}

void CodePane::cut() {
    if (!has_selection()) return;
    copy();
    replace_selection({});
}

void CodePane::paste() {
    const QString pasted = QApplication::clipboard()->text();
    if (!pasted.isEmpty()) insert_text(pasted);
}

void CodePane::undo() {
    if (!text_.can_undo()) return;
    follow({text_.undo()}, true);
    ensure_cursor_visible();
}

void CodePane::redo() {
    if (!text_.can_redo()) return;
    follow({text_.redo()}, true);
    ensure_cursor_visible();
}

void CodePane::delete_at_cursor(bool forward, bool words) {
    if (!has_selection()) {
        // With no selection the anchor moves one character or word away to form one; at the text's
        // start or end none forms and nothing is deleted.
        anchor_ = forward ? next_position(cursor_, words) : previous_position(cursor_, words);
        if (!has_selection()) return;
    }
    replace_selection({});
}

// Events

bool CodePane::event(QEvent* event) {
    // Claiming a key here makes Qt send it to keyPressEvent instead of firing a window shortcut,
    // so Ctrl+Z undoes in the pane while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ours = is_typed_text(key) ||
                          std::any_of(std::begin(EDIT_KEYS), std::end(EDIT_KEYS),
                                      [key](QKeySequence::StandardKey k) { return key->matches(k); }) ||
                          std::any_of(std::begin(MOVE_KEYS), std::end(MOVE_KEYS), [key](const MoveKey& k) {
                              return key->matches(k.move) || key->matches(k.select);
                          });
        if (ours) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CodePane::keyPressEvent(QKeyEvent* event) {
    // Edits are matched before moves, and the word deletions before Delete and Backspace, so the
    // longer key sequences win.
    if (event->matches(QKeySequence::Undo)) undo();
    else if (event->matches(QKeySequence::Redo)) redo();
    else if (event->matches(QKeySequence::Copy)) copy();
    else if (event->matches(QKeySequence::Cut)) cut();
    else if (event->matches(QKeySequence::Paste)) paste();
    else if (event->matches(QKeySequence::SelectAll)) select_all();
    else if (move_by_key(event)) {
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) delete_at_cursor(false, true);
    else if (event->matches(QKeySequence::DeleteEndOfWord)) delete_at_cursor(true, true);
    else if (event->matches(QKeySequence::Delete)) delete_at_cursor(true, false);
    else if (event->key() == Qt::Key_Backspace) delete_at_cursor(false, false);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) replace_selection("\n");
    else if (is_typed_text(event)) replace_selection(event->text().toStdString(), true);
    else {
        // Keys the pane does not use go to the scroll area and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CodePane::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text goes in; text still being composed is not shown in the pane.
    if (!event->commitString().isEmpty()) replace_selection(as_pane_text(event->commitString()), true);
    event->accept();
}

QVariant CodePane::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: return true;
    // The input method places its window from the cursor's rectangle.
    case Qt::ImCursorRectangle: return cursor_rect();
    case Qt::ImFont: return font();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void CodePane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Shift extends the selection from its anchor; a plain click moves both.
    set_cursor_position(offset_at(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void CodePane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint at = event->position().toPoint();
    set_cursor_position(offset_at(at), true);
    // Leaving the view during a drag starts the timer; coming back stops it.
    if (viewport()->rect().contains(at)) drag_scroll_.stop();
    else if (!drag_scroll_.isActive()) drag_scroll_.start();
}

void CodePane::scroll_while_dragging() {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    QScrollBar* bar = verticalScrollBar();
    // The scroll grows with distance: 40 px above the view with lines of 16 moves 1 + 2 = 3 lines
    // a tick.
    if (at.y() < 0) bar->setValue(bar->value() - 1 - (-at.y()) / line_height_);
    else if (at.y() > viewport()->height()) bar->setValue(bar->value() + 1 + (at.y() - viewport()->height()) / line_height_);
    set_cursor_position(offset_at(at), true);
}

void CodePane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    drag_scroll_.stop();
    // Where the system has a selection clipboard, a finished drag also fills it.
    if (has_selection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selected_text(), QClipboard::Selection);
}

void CodePane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::size_t at = offset_at(event->position().toPoint());
    const std::size_t line = text_.line_of(at);
    const std::string_view bytes = text_.line(line);
    const QString shown = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The word is gathered in UTF-16 on both sides of the click; a click on a non-word character
    // selects nothing.
    int first = utf16_index(bytes, at - text_.line_start(line)), last = first;
    while (first > 0 && is_word_char(shown[first - 1])) --first;
    while (last < shown.size() && is_word_char(shown[last])) ++last;
    anchor_ = text_.line_start(line) + utf8_offset(bytes, first);
    set_cursor_position(text_.line_start(line) + utf8_offset(bytes, last), true);
}

void CodePane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto run) {
        QAction* action = menu.addAction(text);
        connect(action, &QAction::triggered, this, run);
        action->setShortcut(QKeySequence(key));
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
    };
    add(QStringLiteral("撤销"), QKeySequence::Undo, text_.can_undo(), [this] { undo(); });
    add(QStringLiteral("重做"), QKeySequence::Redo, text_.can_redo(), [this] { redo(); });
    menu.addSeparator();
    add(QStringLiteral("剪切"), QKeySequence::Cut, has_selection(), [this] { cut(); });
    add(QStringLiteral("复制"), QKeySequence::Copy, has_selection(), [this] { copy(); });
    add(QStringLiteral("粘贴"), QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(), [this] { paste(); });
    add(QStringLiteral("删除"), QKeySequence::Delete, has_selection(), [this] { replace_selection({}); });
    menu.addSeparator();
    add(QStringLiteral("全选"), QKeySequence::SelectAll, !text_.text().empty(), [this] { select_all(); });
    // The menu runs modally, so its actions and their lambdas end with it.
    menu.exec(event->globalPos());
}

void CodePane::restart_blink() {
    cursor_on_ = true;
    // Restarting shows the cursor at once, so it never vanishes right after a move or a keystroke.
    blink_.start();
    viewport()->update();
}

void CodePane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restart_blink();
}

void CodePane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    // Losing the focus hides the cursor until the focus returns.
    cursor_on_ = false;
    viewport()->update();
}

}  // namespace tovani
