/*
 * Moves bricks between the document and the system clipboard as project text. copy_brick writes
 * the text under BRICK_MIME_TYPE and as plain text. paste_brick reads the editor's own type first,
 * else plain text, then parses it against the catalogue, adopts it into the document and places
 * it. Every failure becomes a notice through Document::refuse, leaving the page unchanged.
 */
#include "editor/views/brick_clipboard.h"

#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/core/errors.h"
#include "editor/document/document.h"
#include "editor/projects/project_file.h"

namespace tovani {

namespace {

// The text of a copied brick: our own type first, it keeps the bytes exactly
// as they were copied.
std::string clipboard_text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The editor's own format wins, since its bytes are exactly those copied; plain text is the
    // fallback.
    if (data && data->hasFormat(QString::fromLatin1(BRICK_MIME_TYPE)))
        return data->data(QString::fromLatin1(BRICK_MIME_TYPE)).toStdString();
    if (data && data->hasText()) return data->text().toStdString();
    return {};
}

}  // namespace

bool copy_brick(const BrickReader& bricks, const Brick& brick) {
    std::string text;
    try {
        // A TovaniError returns false before the clipboard is touched, so it keeps its old
        // content.
        text = project_text(bricks, brick);
    } catch (const TovaniError&) {
        return false;
    }
    auto* data = new QMimeData();
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setData(QString::fromLatin1(BRICK_MIME_TYPE), bytes);
    data->setText(QString::fromUtf8(bytes));
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

void cut_brick(Document& doc, BrickId brick) {
    const Brick* b = doc.in_page(brick);
    // The root, which has no parent, and bricks not in the page are ignored.
    if (!b || !b->parent) return;
    // Removes only after the copy succeeded, so a failed cut loses nothing.
    if (copy_brick(doc.bricks(), *b)) doc.remove(brick);
}

void paste_brick(Document& doc) {
    const QString title = QStringLiteral("粘贴");
    const std::string text = clipboard_text();
    // An empty or whitespace-only clipboard is refused before any parsing.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        doc.refuse(title, QStringLiteral("剪贴板里没有积木。"));
        return;
    }
    DetachedSubtree brick;
    try {
        // Parsing and adoption finish before paste, so a failure in either leaves the page
        // untouched.
        brick = doc.adopt(parse_brick_text(doc.catalogue(), text, doc.batch_maker()));
    } catch (const ProjectError& e) {
        // What a JSON reader says of text that is no brick means nothing to a pupil.
        doc.refuse(title, e.cause() == ProjectError::Cause::Content
                              ? QStringLiteral("剪贴板里不是积木：") + QString::fromUtf8(e.what())
                              : QStringLiteral("剪贴板里不是积木"));
        return;
    } catch (const TovaniError& e) {
        // Other errors show their own message after the same prefix.
        doc.refuse(title, QStringLiteral("剪贴板里不是积木：") + QString::fromUtf8(e.what()));
        return;
    }
    doc.paste(std::move(brick));
}

}  // namespace tovani
