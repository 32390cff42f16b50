/*
 * Builds the F1 key sheet. `key_rows` turns the actions that have shortcuts into rows,
 * `key_sheet_html` renders titled groups of rows as escaped HTML tables, and `KeySheet` shows that
 * HTML in a read-only browser with a close button. The caller groups the rows and owns the dialog
 * through its Qt parent.
 */
#include "editor/window/key_sheet.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tovani {

QList<KeyRow> key_rows(const QList<QAction*>& actions) {
    QList<KeyRow> rows;
    for (const QAction* action : actions) {
        const QList<QKeySequence> keys = action->shortcuts();
        // An action without keys gets no row, so plain toolbar buttons are left off the sheet.
        if (keys.isEmpty()) continue;
        QStringList shown;
        for (const QKeySequence& key : keys) shown << key.toString(QKeySequence::NativeText);
        // The toolbar's texts begin with their picture ("💾 保存工程").
        QString what = action->text();
        // "💾 保存工程" starts with a surrogate half (not a letter), its blank is at index 2, and
        // mid(3) leaves "保存工程"; "另存为" starts with a letter and is kept whole.
        if (const qsizetype blank = what.indexOf(QLatin1Char(' ')); blank > 0 && !what.at(0).isLetterOrNumber())
            what = what.mid(blank + 1);
        // Several keys share one row, e.g. redo shows "Ctrl+Shift+Z 或 Ctrl+Y".
        rows.append({shown.join(QStringLiteral(" 或 ")), what});
    }
    return rows;
}

QString key_sheet_html(const QList<KeyGroup>& groups) {
    QString html;
    for (const KeyGroup& group : groups) {
        // Each text is escaped, so a title or command containing "<" or "&" shows as written.
        html += QStringLiteral("<h3>") + group.title.toHtmlEscaped() + QStringLiteral("</h3><table cellpadding='3'>");
        for (const KeyRow& row : group.rows)
            html += QStringLiteral("<tr><td><b>") + row.keys.toHtmlEscaped() + QStringLiteral("</b></td><td>") +
                    row.what.toHtmlEscaped() + QStringLiteral("</td></tr>");
        html += QStringLiteral("</table>");
    }
    return html;
}

KeySheet::KeySheet(QWidget* parent, const QList<KeyGroup>& groups) : QDialog(parent) {
    setWindowTitle(QStringLiteral("键盘操作"));
    setAccessibleName(QStringLiteral("键盘操作"));
    resize(460, 560);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QTextBrowser(this);
    text->setAccessibleName(QStringLiteral("键盘操作一览"));
    text->setHtml(key_sheet_html(groups));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button has the reject role, so clicking it emits rejected and hides the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace tovani
