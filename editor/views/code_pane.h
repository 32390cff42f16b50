#pragma once
// The code pane: the generated page in light blue on near-black, with a
// white insertion cursor (Qt draws the cursor in the text colour, so the
// pane draws its own).
//
// The pane is not read-only, but nothing reads it back: each new page
// replaces what it holds. Only the lines that differ are replaced, so a
// page of megabytes follows a small edit at once.

#include <string>

#include <QPlainTextEdit>
#include <QTimer>

namespace tovani {

class CodePane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodePane(QWidget* parent);

    // Makes the pane hold exactly `page` (UTF-8), whatever was typed into it.
    void show_page(const std::string& page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restart_blink();
    // Replaces the lines of the shown text that differ from `page`.
    void patch_to(const std::string& page);

    std::string shown_;    // the text the pane holds while `typed_` is false
    bool typed_ = false;   // the user changed the text since the last page
    bool patching_ = false;

    QTimer blink_;
    bool cursor_on_ = false;
};

}  // namespace tovani
