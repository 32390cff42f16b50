/*
 * Builds the card of a brick with every card nested in its slots and paints it onto a transparent
 * image at a given scale, or returns a refusal text and a null image. picture_of_card checks that
 * the brick is still on the page, refuses from the size measured on the stage before building
 * anything, then builds the whole card tree in a hidden holder. It checks the laid-out size a
 * second time and only then paints. png_bytes turns such an image into PNG bytes.
 */
#include "editor/views/card_picture.h"

#include <cmath>
#include <memory>

#include <QBoxLayout>
#include <QBuffer>
#include <QPainter>

#include "editor/document/document.h"
#include "editor/views/card_builder.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {

// The card of `id` with the cards of all its slots, as the stage nests them.
CardFrame* build_whole(const Document& doc, const CardBuilder& builder, QWidget* parent, BrickId id, int depth) {
    // at() needs `id` to be in the document, so each child listed in a slot must exist there.
    const Brick& brick = doc.bricks().at(id);
    BuiltCard built = builder.build(parent, brick, depth);
    for (const auto& [name, frame] : built.slot_frames) {
        const BrickIds* children = brick.slot(name);
        if (!children) continue;
        auto* layout = static_cast<QBoxLayout*>(frame->layout());
        // Every nested card is built at depth 1, and the recursion goes as deep as the bricks
        // nest.
        for (BrickId child : *children) layout->addWidget(build_whole(doc, builder, frame, child, 1));
    }
    return built.card;
}

QSize with_border(QSize cards, double scale) {
    // The border is rounded and the cards are rounded up. For example, 400×300 at scale 1.5 with a
    // border of lround(18) = 18 gives 636×486.
    const int border = static_cast<int>(std::lround(PICTURE_BORDER * scale));
    return {static_cast<int>(std::ceil(cards.width() * scale)) + 2 * border,
            static_cast<int>(std::ceil(cards.height() * scale)) + 2 * border};
}

bool too_large(QSize size) {
    // The product is taken in qint64 so that two large ints cannot overflow. A zero or negative
    // side also counts as refused.
    return size.width() <= 0 || size.height() <= 0 ||
           qint64{size.width()} * size.height() > MOST_PICTURE_PIXELS;
}

QString refusal_for(QSize size) {
    return QStringLiteral("这部分积木太多了，做成图片有 %1 × %2 像素，超过了 1 亿像素。\n请选里面小一些的积木再试。")
        .arg(size.width())
        .arg(size.height());
}

}  // namespace

CardPicture picture_of_card(const Document& doc, const CardBuilder& builder, QWidget* look, BrickId brick,
                            QSize measured, double scale) {
    const Brick* b = doc.in_page(brick);
    if (!b) return {{}, QStringLiteral("这块积木已经不在页面上了。")};
    // This first check uses the stage's measures, so a huge part is refused before any widget is
    // built.
    if (too_large(with_border(measured, scale))) return {{}, refusal_for(with_border(measured, scale))};

    // Hidden, it never shows; laid out, it has the sizes the stage would give.
    const std::unique_ptr<QWidget> holder = std::make_unique<QWidget>(look);
    holder->hide();
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the holder take its layout's size hint, so the card gets the sizes the
    // stage would give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A brick with no parent is built at depth 0, as the root is on the stage.
    CardFrame* card = build_whole(doc, builder, holder.get(), brick, b->parent ? 1 : 0);
    card->set_selected(false);  // a picture shows the blocks, not the editor's choice
    // As wide as on the stage, where a slot widens a card to its widest neighbour.
    card->setMinimumWidth(measured.width());
    layout->addWidget(card);
    layout->activate();

    // The built card can differ from the measured size, so the real size is checked again.
    const QSize size = with_border(card->size(), scale);
    if (too_large(size)) return {{}, refusal_for(size)};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The painter translates before it scales, so the border keeps its scaled size and does
        // not move the cards twice.
        const double border = std::lround(PICTURE_BORDER * scale);
        painter.translate(border, border);
        painter.scale(scale, scale);
        // Only DrawChildren is passed, without the window background, so the transparent fill
        // stays behind the cards.
        card->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return {image, {}};
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace tovani
