#include "editor/window/editor_main.h"

#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "editor/document/document.h"
#include "editor/extensions/extensions.h"
#include "editor/page/page_builder.h"
#include "editor/window/remembered_load.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/recovery/recovery_offer.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/fonts.h"
#include "editor/ui/interface_language.h"
#include "editor/views/accessible_factory.h"
#include "editor/watchdog/heartbeat.h"
#include "editor/window/main_window.h"

namespace tovani {

void prepare_interface() {
    install_interface_language();
    install_font_fallbacks();
    install_accessibility();
}

const std::atomic<double>& start_liveness(MainWindow& window) {
    auto* heartbeat = new Heartbeat(QCoreApplication::instance());
    heartbeat->start();
    window.pages().set_heartbeat(&heartbeat->stamp());
    return heartbeat->stamp();
}

void connect_journal(MainWindow& window, RecoveryJournal& journal) {
    QObject::connect(&window, &MainWindow::replacingWork, &journal, [&window, &journal] {
        if (journal.keep_replaced_work()) window.show_note(QString::fromUtf8(KEPT_WORK_NOTE));
    });
    QObject::connect(&window.document(), &Document::fileNameChanged, &journal, &RecoveryJournal::set_project_file);
    journal.set_project_file(window.current_file());
    QObject::connect(&journal, &RecoveryJournal::troubleChanged, &window, &MainWindow::show_warning);
    window.show_warning(journal.trouble());
}

bool offer_left_work(MainWindow& window, RecoveryJournal& journal) {
    const bool restored = offer_recovery(window.document(), journal, window.dialogs(), &window,
                                         [&window](const std::vector<std::string>& types) {
                                             return load_extensions_for(types, window.extensions(), window.dialogs(),
                                                                        &window);
                                         });
    if (restored) window.resume_file(journal.project_file());
    return restored;
}

QString project_argument(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i)
        if (!args[i].startsWith(QLatin1Char('-'))) return args[i];
    return {};
}

void run_editor(int argc, char** argv, const std::function<void(MainWindow&)>& before_loop,
                std::unique_ptr<Dialogs> dialogs, bool open_argument) {
    TovaniApplication application(argc, argv);
    // The user's data folder is named after the editor, whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("tovani"));
    prepare_interface();
    MainWindow window(std::move(dialogs));
    RecoveryJournal journal(window.document(), RecoveryJournal::default_folder());
    connect_journal(window, journal);
    // Building the window is never watched: liveness starts once it stands.
    start_liveness(window);
    window.show();
    // Once the loop runs (so the heartbeat ticks while a question waits): work
    // an earlier editor left unsaved, then the project named on the command line.
    const QString project = open_argument ? project_argument(QCoreApplication::arguments()) : QString();
    QTimer::singleShot(0, &window, guarded([&window, &journal, project] {
                           offer_left_work(window, journal);
                           if (!project.isEmpty()) window.open_path(project);
                       }));
    if (before_loop) before_loop(window);
    const int status = application.exec();
    // Closing asks nothing: unsaved work stays in the journal for the next start.
    journal.close();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tovani
