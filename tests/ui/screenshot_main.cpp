// Draws the main window with the sample page loaded into a PNG, for the
// README. Not a test: run it by hand,
//   QT_QPA_PLATFORM=offscreen ./build/tests/bin/ui_screenshot docs/screenshot.png
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "editor/window/main_window.h"
#include "editor/window/editor_main.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_screenshot OUTPUT.png\n");
        return 2;
    }
    QApplication application(argc, argv);
    tovani::prepare_interface();
    tovani::MainWindow window;
    window.show();
    window.load_demo();
    int status = 1;
    QTimer::singleShot(300, [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        application.quit();
    });
    application.exec();
    std::fflush(nullptr);
    std::_Exit(status);
}
