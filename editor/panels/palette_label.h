#pragma once
// A coloured block label of the palette. Press, motion and release of one
// gesture all arrive here (Qt grabs the mouse for the pressed widget), and
// go to the App's drag handlers.

#include <string>

#include <QLabel>

namespace tovani {

class App;

class PaletteLabel : public QLabel {
    Q_OBJECT
public:
    PaletteLabel(App& app, std::string btype, const QString& text, const QColor& background, QWidget* parent);

    const std::string& btype() const { return btype_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    App& app_;
    std::string btype_;
};

}  // namespace tovani
