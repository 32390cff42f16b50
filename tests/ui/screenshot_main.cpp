// Draws the main window with the sample page loaded and shown in "预览" into
// a PNG, for the README. Not a test: run it by hand on a display,
//   xvfb-run -a -s "-screen 0 1280x800x24" env QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
//       ./build/tests/bin/ui_screenshot docs/screenshot.png
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <QTimer>

#include "editor/window/main_window.h"
#include "editor/window/editor_main.h"
#include "editor/preview/preview_view.h"
#include "editor/window/right_pane.h"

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
    auto shoot = [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        application.quit();
    };
    // Once the page shows, after its heading's one-second animation.
    QObject::connect(window.right_pane()->preview(), &tovani::PreviewView::pageLoaded, &window,
                     [&] { QTimer::singleShot(1500, &window, shoot); }, Qt::SingleShotConnection);
    window.right_pane()->tabs()->setCurrentIndex(tovani::RightPane::PreviewTab);
    QTimer::singleShot(30000, &window, [&] {
        std::fprintf(stderr, "ui_screenshot: the preview did not load\n");
        application.quit();
    });
    application.exec();
    std::fflush(nullptr);
    std::_Exit(status);
}
