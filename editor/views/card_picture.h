#pragma once
// A picture of a card with everything in it, as the stage draws it, for a
// worksheet or a slide. The stage draws only the cards near the view, so the
// picture's cards are built anew in a holder off the screen and painted onto
// a transparent image with a clear border. A part too large for a picture is
// refused from its measures, before anything is built.

#include <QImage>
#include <QSize>
#include <QString>

#include "editor/core/brick_id.h"

class QWidget;

namespace tovani {

class CardBuilder;
class Document;

// About a hundred megapixels (400 MB as an image): more is refused.
constexpr qint64 MOST_PICTURE_PIXELS = 100'000'000;
// The transparent border around the cards, at 100%.
constexpr int PICTURE_BORDER = 12;

struct CardPicture {
    QImage image;     // null when refused
    QString refusal;  // why, in the user's words
};

// The card of `brick` and everything in it at `scale` (the stage's zoom),
// built hidden in `look` (the stage: its fonts and style). `measured` is the
// card's size on the stage at 100%, for the refusal.
CardPicture picture_of_card(const Document& doc, const CardBuilder& builder, QWidget* look, BrickId brick,
                            QSize measured, double scale);

// The PNG form of a picture.
QByteArray png_bytes(const QImage& image);

}  // namespace tovani
