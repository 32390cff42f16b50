/*
 * Presents a CodePane to assistive tools as an editable multi-line text. The factory hook
 * code_interface wraps the pane in CodeText, whose text methods read the pane's UTF-8 page afresh
 * on each call and convert between the pane's byte offsets and the UTF-16 unit offsets a screen
 * reader uses. Selection is always reported as none, and geometry queries give no answer.
 */
#include "editor/views/accessible_code.h"

#include <string_view>

#include <QAccessibleWidget>

#include "editor/views/code_pane.h"

namespace tovani {

namespace {

// The pane holds UTF-8 and counts bytes; a screen reader counts UTF-16 units.
bool lead_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
// A lead byte of 0xF0 or above starts a four-byte sequence, a character beyond the Basic
// Multilingual Plane that UTF-16 stores as a surrogate pair.
int units_of(char lead) { return static_cast<unsigned char>(lead) >= 0xF0 ? 2 : 1; }

int units_before(std::string_view text, std::size_t bytes) {
    int units = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i)
        if (lead_byte(text[i])) units += units_of(text[i]);
    return units;
}

// Inverse of units_before: the byte of the first character starting at or after `unit`. For a€😀
// (1, 3 and 4 bytes), unit 2 gives byte 4, and unit 3, inside the pair, rounds up to 8, the end.
std::size_t byte_at(std::string_view text, int unit) {
    int units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!lead_byte(text[i])) continue;
        if (units >= unit) return i;
        units += units_of(text[i]);
    }
    return text.size();
}

class CodeText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CodeText(CodePane* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        // A pane with no accessible name of its own is announced as 生成的代码.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return QStringLiteral("生成的代码");
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.editable = true;
        state.focusable = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // Each call rescans the page from its start, so the cost grows with the page's size.
    int cursorPosition() const override { return units_before(page(), pane()->cursor_position()); }
    void setCursorPosition(int position) override { pane()->set_cursor_position(byte_at(page(), position)); }
    QString text(int start, int end) const override {
        const std::string_view shown = page();
        const std::size_t from = byte_at(shown, start);
        const std::size_t to = byte_at(shown, end);
        if (to <= from) return QString();
        return QString::fromUtf8(shown.data() + from, static_cast<qsizetype>(to - from));
    }
    int characterCount() const override { return units_before(page(), page().size()); }
    QRect characterRect(int) const override { return {}; }
    // -1 tells the caller that no character lies at the point.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    CodePane* pane() const { return static_cast<CodePane*>(widget()); }
    std::string_view page() const { return pane()->text(); }
};

}  // namespace

QAccessibleInterface* code_interface(QObject* object) {
    if (auto* pane = qobject_cast<CodePane*>(object)) return new CodeText(pane);
    return nullptr;
}

}  // namespace tovani
