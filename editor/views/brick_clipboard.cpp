#include "editor/views/brick_clipboard.h"

#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/core/errors.h"
#include "editor/document/document.h"
#include "editor/projects/project_file.h"

namespace tovani {

bool copy_brick(const BrickReader& bricks, const Brick& brick) {
    std::string text;
    try {
        text = project_text(bricks, brick);
    } catch (const TovaniError&) {
        return false;
    }
    auto* data = new QMimeData();
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setData(QString::fromLatin1(BRICK_MIME_TYPE), bytes);
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

void cut_brick(Document& doc, BrickId brick) {
    const Brick* b = doc.in_page(brick);
    if (!b || !b->parent) return;
    if (copy_brick(doc.bricks(), *b)) doc.remove(brick);
}

void paste_brick(Document& doc) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    std::string text;
    // Our own type first: it keeps the bytes exactly as they were copied.
    if (data && data->hasFormat(QString::fromLatin1(BRICK_MIME_TYPE)))
        text = data->data(QString::fromLatin1(BRICK_MIME_TYPE)).toStdString();
    else if (data && data->hasText())
        text = data->text().toStdString();
    doc.paste(text);
}

}  // namespace tovani
