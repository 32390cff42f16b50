// The crash notice program: shows its one window and ends with status 0 when
// the window is closed, by its button or by the window system.

#include <QApplication>

#include "stall_notice/notice_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tovani::NoticeWindow window;
    window.show();
    return app.exec();
}
