#pragma once
// A coloured block label of the palette. Press, motion and release of one
// gesture all arrive here (Qt grabs the mouse for the pressed widget), and
// go to the palette's drag handlers. A right click offers "这是什么？".

#include <string>

#include <QLabel>

namespace tovani {

class PaletteView;

class PaletteLabel : public QLabel {
    Q_OBJECT
public:
    PaletteLabel(PaletteView& palette, std::string btype, const QString& text, const QColor& background, QWidget* parent);

    const std::string& btype() const { return btype_; }
    // The search result that Return would add: outlined.
    bool chosen() const { return chosen_; }
    void set_chosen(bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PaletteView& palette_;
    std::string btype_;
    bool chosen_ = false;
};

}  // namespace tovani
