#pragma once
// The code pane: the generated page in light blue on near-black, with a
// white insertion cursor (Qt draws the cursor in the text colour, so the
// pane draws its own).

#include <QPlainTextEdit>
#include <QTimer>

namespace tovani {

class CodePane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodePane(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restart_blink();

    QTimer blink_;
    bool cursor_on_ = false;
};

}  // namespace tovani
