#include <QLabel>
#include <QWidget>

// Stand-in until the main window lands.
QWidget* make_placeholder_window() {
    auto* w = new QLabel(QStringLiteral("Tovani — 积木搭网页"));
    w->setWindowTitle(QStringLiteral("Tovani — 积木搭网页"));
    w->resize(1280, 800);
    return w;
}
