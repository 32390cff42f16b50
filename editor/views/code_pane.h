#pragma once
// The code pane: the generated page in light blue on near-black, with a
// white insertion cursor, no line wrapping and no scrollbars.
//
// The pane is not read-only, but nothing reads it back: each new page
// replaces what it holds. It draws only the lines in view from its own
// text (pane_text.h), so a page of a million bricks costs the pane little
// more than the page's bytes, and a small edit of the tree changes only
// the bytes that differ. The cursor, the selection and the view stay on
// the text they were on.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <QAbstractScrollArea>
#include <QTimer>

#include "editor/core/text_hash.h"
#include "editor/ui/latest_job.h"
#include "editor/text/pane_text.h"

class QTextLayout;

namespace tovani {

class CodePane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CodePane(QWidget* parent);
    ~CodePane() override;

    // Makes the pane hold exactly `page` (UTF-8), whatever was typed into it;
    // a line of many megabytes is shown by its beginning. A large page is
    // prepared on a thread of its own and shown when it is ready, so the
    // window never waits for it; a page that comes meanwhile replaces it.
    void show_page(std::shared_ptr<const std::string> page);
    void show_page(const std::string& page) { show_page(std::make_shared<const std::string>(page)); }
    // Whether a page is being prepared.
    bool preparing() const { return preparer_.running(); }
    // What the pane holds, typing included.
    const std::string& text() const { return text_.text(); }

    // What the user can do with the keys and the menu. Typing and pasting
    // replace the selection and are steps of the pane's own undo.
    void insert_text(const QString& typed);
    void select_all();
    void copy() const;
    void cut();
    void paste();
    void undo();
    void redo();
    // The cursor as a byte offset into text(); moving it with `keep_anchor`
    // extends the selection.
    std::size_t cursor_position() const { return cursor_; }
    void set_cursor_position(std::size_t offset, bool keep_anchor = false);
    // Where the cursor is drawn, in the viewport.
    QRect cursor_rect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The laid-out line, made when first drawn or measured and kept until
    // the text or the font changes.
    QTextLayout& layout_of(std::size_t line) const;
    void forget_layouts() const;
    // Line geometry in the viewport.
    int line_height() const { return line_height_; }
    int line_top(std::size_t line) const;
    int text_left() const;
    std::size_t top_line() const;
    std::size_t lines_in_view() const;
    // The byte offset nearest to a point of the viewport.
    std::size_t offset_at(QPoint point) const;
    // The x of a byte offset within its line, from the line's left edge.
    qreal x_of(std::size_t offset) const;

    bool has_selection() const { return anchor_ != cursor_; }
    std::size_t selection_start() const { return std::min(anchor_, cursor_); }
    std::size_t selection_end() const { return std::max(anchor_, cursor_); }
    QString selected_text() const;
    // Replaces the selection with `with` as a typed step.
    void replace_selection(const std::string& with, bool joins_typing = false);
    // After any change of the text: cursor, anchor and view follow it.
    void follow(const PaneText::Changes& changes, bool cursor_to_end);
    void update_scroll_ranges();
    void ensure_cursor_visible();
    // Moves by one key press; true when `key` was a move.
    bool move_by_key(QKeyEvent* key);
    std::size_t next_position(std::size_t offset, bool words) const;
    std::size_t previous_position(std::size_t offset, bool words) const;
    std::size_t vertical_move(std::size_t lines_down) const;
    void delete_at_cursor(bool forward, bool words);
    void restart_blink();
    void scroll_while_dragging();

    // The page as the pane shows it (long lines cut), prepared here or on the thread.
    static std::shared_ptr<const std::string> as_shown(std::shared_ptr<const std::string> page);
    void take_prepared(PaneText::Prepared prepared);
    void follow_page(const PaneText::Changes& changes, std::size_t old_top, std::size_t top_offset);

    PaneText text_;
    LatestJob<PaneText::Prepared> preparer_{this};
    std::size_t cursor_ = 0, anchor_ = 0;
    qreal goal_x_ = -1;   // the x that up and down keep to, or none
    int line_height_ = 15;
    bool dragging_ = false;
    QTimer drag_scroll_;
    QTimer blink_;
    bool cursor_on_ = false;

    // Laid-out lines by their text: a new page shapes only the lines it changed.
    mutable std::unordered_map<std::string, std::unique_ptr<QTextLayout>, TextHash, std::equal_to<>> layouts_;
};

}  // namespace tovani
