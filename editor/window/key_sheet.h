#pragma once
// F1: the window's keys on one sheet, grouped by where they work. The rows
// of commands come from the actions themselves, so the sheet says what the
// keys really do.

#include <QDialog>
#include <QList>
#include <QString>

class QAction;

namespace tovani {

struct KeyRow {
    QString keys;  // as shown, e.g. "Ctrl+S"
    QString what;
};

struct KeyGroup {
    QString title;
    QList<KeyRow> rows;
};

// The rows of the actions that have keys, in their order.
QList<KeyRow> key_rows(const QList<QAction*>& actions);

// The sheet's text as HTML, for the window and for copying elsewhere.
QString key_sheet_html(const QList<KeyGroup>& groups);

class KeySheet : public QDialog {
    Q_OBJECT
public:
    KeySheet(QWidget* parent, const QList<KeyGroup>& groups);
};

}  // namespace tovani
