/*
 * Starts the editor process and ends it: interface set-up, the App in a main window, the optional
 * hook, the event loop, then an immediate exit.
 */
#include "editor/core/editor_main.h"

#include <cstdio>
#include <cstdlib>

#include <QMainWindow>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/fonts.h"
#include "editor/core/interface_language.h"

namespace tovani {

void prepare_interface() {
    install_interface_language();
    install_font_fallbacks();
}

void run_editor(int argc, char** argv, const std::function<void(App&)>& before_loop) {
    TovaniApplication application(argc, argv);
    prepare_interface();
    QMainWindow window;
    App app(&window);
    window.show();
    if (before_loop) before_loop(app);
    const int status = application.exec();
    // _Exit skips stream flushing, so buffered output is written out here first.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani
