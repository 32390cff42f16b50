#pragma once
// The code pane: the generated page in light blue on near-black, with a
// white insertion cursor (Qt draws the cursor in the text colour, so the
// pane draws its own).
//
// The pane is not read-only, but nothing reads it back: each new page
// replaces what it holds. Only the lines that differ are replaced, so a
// page of megabytes follows a small edit at once. Much new text (another
// project opened) is written a slice per turn of the event loop from the
// first line that differs, so a page of any size never holds the window.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPlainTextEdit>
#include <QTimer>

#include "editor/views/line_diff.h"

namespace tovani {

class CodePane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodePane(QWidget* parent);

    // Makes the pane hold exactly `page` (UTF-8), whatever was typed into
    // it: at once, or by the end of a fill.
    void show_page(const std::string& page);
    // True while a large page is still being written into the pane.
    bool filling() const { return fill_timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restart_blink();
    // Runs `change` as the program's own: not typing, no step of the pane's undo.
    void write(const std::function<void()>& change);
    // The position where line `line` starts (the end after the last line).
    int line_start(std::size_t line) const;
    void replace_lines(const std::vector<LineHunk>& hunks, const std::string& page);
    // Takes away line `line` and all after it.
    void remove_from(std::size_t line);
    // Keeps the first `bytes` of the shown text, which end before line `line`.
    void cut_at(std::size_t line, std::size_t bytes);
    void fill_slice();
    // A new page while a fill runs.
    void carry_fill_to(const std::string& page);

    std::string shown_;       // the text the pane holds while `typed_` is false
    bool shown_are_lines_ = true;  // its "\n" lines are the pane's blocks
    std::string filling_to_;  // the page a fill is writing, while it lasts
    QTimer fill_timer_;
    bool typed_ = false;      // the user changed the text since the last page
    bool writing_ = false;

    QTimer blink_;
    bool cursor_on_ = false;
};

}  // namespace tovani
