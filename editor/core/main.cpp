// The editor program.
#include <cstdio>
#include <cstdlib>

#include <QMainWindow>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"

int main(int argc, char** argv) {
    tovani::TovaniApplication application(argc, argv);
    tovani::install_font_fallbacks();
    QMainWindow window;
    tovani::App app(&window);
    window.show();
    const int status = application.exec();
    // The window is gone: end at once. The watchdog thread still reads the
    // heartbeat, so nothing may be torn down under it.
    std::fflush(nullptr);
    std::_Exit(status);
}
