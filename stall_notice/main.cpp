// The crash notice program: shows its one window and ends with status 0 when
// the window is closed, by its button or by the window system. It reads no
// file: "--work-kept" says that the editor's unsaved work sits in its
// recovery journal.

#include <QApplication>

#include "stall_notice/notice_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool work_kept = app.arguments().contains(QStringLiteral("--work-kept"));
    tovani::NoticeWindow window(work_kept);
    window.show();
    return app.exec();
}
