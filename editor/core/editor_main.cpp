#include "editor/core/editor_main.h"

#include <cstdio>
#include <cstdlib>

#include <QMainWindow>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"

namespace tovani {

void run_editor(int argc, char** argv, const std::function<void(App&)>& before_loop) {
    TovaniApplication application(argc, argv);
    install_font_fallbacks();
    QMainWindow window;
    App app(&window);
    window.show();
    if (before_loop) before_loop(app);
    const int status = application.exec();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani
