#pragma once
// The building blocks of the stage's cards: frames that paint their own
// border inside an outer margin (so one widget serves where a margin, a
// border and a background would otherwise need three), and widgets that
// report a left press.

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace tovani {

// A card's coloured border: `margin_x`/`margin_y` outside, 3 px of colour
// inside, then the content in the frame's own vertical layout.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    CardFrame(QWidget* parent, const QColor& border, int margin_x, int margin_y);
    QColor border() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_;
    int margin_x_;
    int margin_y_;
};

// A slot's frame: an outer margin, then a 2 px groove around a light grey
// area that holds the content in the frame's own vertical layout.
class SlotFrame : public QWidget {
    Q_OBJECT
public:
    SlotFrame(QWidget* parent, int margin_x, int margin_y);
    // The groove's outer rectangle, in the widget's coordinates.
    QRect frame_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int margin_x_;
    int margin_y_;
};

// A frame that runs a command on a left press.
class PressFrame : public QWidget {
    Q_OBJECT
public:
    PressFrame(QWidget* parent, std::function<void()> on_press);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_press_;
};

// A label that runs a command on a left press.
class PressLabel : public QLabel {
    Q_OBJECT
public:
    PressLabel(const QString& text, QWidget* parent, std::function<void()> on_press);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_press_;
};

// A button that is only a colour: the property's swatch.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColourSwatch(const QColor& colour, QWidget* parent);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// An entry that reports every key release (arrows and Shift included).
class PropEntry : public QLineEdit {
    Q_OBJECT
public:
    PropEntry(const QString& text, QWidget* parent, std::function<void(const QString&)> on_key_release);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> on_key_release_;
};

}  // namespace tovani
