#include "editor/window/editor_main.h"

#include <cstdio>
#include <cstdlib>

#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/fonts.h"
#include "editor/ui/interface_language.h"
#include "editor/watchdog/heartbeat.h"
#include "editor/window/main_window.h"

namespace tovani {

void prepare_interface() {
    install_interface_language();
    install_font_fallbacks();
}

void start_liveness(MainWindow& window) {
    auto* heartbeat = new Heartbeat(QCoreApplication::instance());
    heartbeat->start();
    window.document().set_heartbeat(&heartbeat->stamp());
}

void run_editor(int argc, char** argv, const std::function<void(MainWindow&)>& before_loop,
                std::unique_ptr<Dialogs> dialogs) {
    TovaniApplication application(argc, argv);
    prepare_interface();
    MainWindow window(std::move(dialogs));
    // Building the window is never watched: liveness starts once it stands.
    start_liveness(window);
    window.show();
    if (before_loop) before_loop(window);
    const int status = application.exec();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani
