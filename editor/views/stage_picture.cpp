// The stage's pictures of its cards: "复制为图片" and "存为图片…".
#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>

#include "editor/core/errors.h"
#include "editor/document/document.h"
#include "editor/projects/text_file.h"
#include "editor/ui/dialogs.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {
const QString PICTURE_TITLE = QStringLiteral("做成图片");
}  // namespace

CardPicture StageView::picture(BrickId brick) {
    // A gone brick has no place: the picture says why it cannot be made.
    if (!doc_.in_page(brick)) return picture_of_card(doc_, *builder_, stage_, brick, {}, 1.0);
    const CardPlace place = card_place(brick);
    QSize measured(place.width, static_cast<int>(std::min<qint64>(place.height, INT_MAX)));
    // A drawn card may be wider than its own measure: its slot widens it to its widest neighbour.
    if (const CardFrame* drawn = card_of(brick)) measured.setWidth(std::max(measured.width(), drawn->width()));
    return picture_of_card(doc_, *builder_, stage_, brick, measured, 1.0);
}

void StageView::copy_picture(BrickId brick) {
    const CardPicture made = picture(brick);
    if (made.image.isNull()) return dialogs_.information(this, PICTURE_TITLE, made.refusal);
    QGuiApplication::clipboard()->setImage(made.image);
    Q_EMIT noted(QStringLiteral("积木的图片已复制，可以粘贴到文档或幻灯片里"));
}

void StageView::save_picture(BrickId brick) {
    const CardPicture made = picture(brick);
    if (made.image.isNull()) return dialogs_.information(this, PICTURE_TITLE, made.refusal);
    const QString path = dialogs_.getSaveFileName(this, {QStringLiteral("PNG 图片 (*.png)")}, QStringLiteral("png"),
                                                  QStringLiteral("积木.png"));
    if (path.isEmpty()) return;
    const QByteArray png = png_bytes(made.image);
    try {
        write_text_file_atomically(path.toStdString(), png.toStdString());
    } catch (const TovaniError& e) {
        return dialogs_.error(this, QStringLiteral("保存失败"),
                              QStringLiteral("图片没有保存：\n") + QString::fromUtf8(e.what()));
    }
    Q_EMIT noted(QStringLiteral("图片已保存到 ") + path);
}

}  // namespace tovani
