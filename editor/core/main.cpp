#include <QApplication>
#include <QWidget>

QWidget* make_placeholder_window();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget* window = make_placeholder_window();
    window->show();
    const int status = app.exec();
    delete window;
    return status;
}
