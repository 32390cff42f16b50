#include "panel_support.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMainWindow>
#include <QRadioButton>

#include "editor/core/callback_guard.h"
#include "editor/core/catalogue.h"
#include "editor/core/fonts.h"
#include "editor/extensions/extension_fetch.h"

namespace tovani::testing {

bool ScriptedDialogs::question(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"question", title, text});
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}
void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"information", title, text});
}
void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"error", title, text});
}
QString ScriptedDialogs::getOpenFileName(QWidget*, const QStringList& filters) {
    last_filters = filters;
    if (open_paths.empty()) return {};
    QString path = open_paths.front();
    open_paths.pop_front();
    return path;
}

namespace {
App* the_app = nullptr;
ScriptedDialogs* the_dialogs = nullptr;
}  // namespace

App& app() { return *the_app; }
ScriptedDialogs& dialogs() { return *the_dialogs; }
ExtensionPanel& panel() { return ExtensionPanel::of(app()); }

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void breathe(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void PanelTest::SetUp() {
    if (app().ext_panel->isVisible()) app()._show_ext_manager();
    app().extensions.clear();
    reset_catalogue();
    app().cat_ext_btn->hide();
    app().tree.clear_to_new_page();
    app()._choose_category(QStringLiteral("结构"));
    app()._refresh();
    panel().set_budgets(default_extension_budgets());
    panel().set_fetch_timeout_ms(FETCH_TIMEOUT_MS);
    dialogs() = ScriptedDialogs();
    settle();
}

void PanelTest::TearDown() { settle(); }

}  // namespace tovani::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tovani::TovaniApplication application(argc, argv);
    tovani::install_font_fallbacks();
    ::testing::InitGoogleTest(&argc, argv);
    QMainWindow window;
    auto scripted = std::make_unique<tovani::testing::ScriptedDialogs>();
    tovani::testing::the_dialogs = scripted.get();
    // The real App starts the real watchdog: a stall of more than five
    // seconds ends this program with status 1.
    tovani::App editor(&window, std::move(scripted));
    tovani::testing::the_app = &editor;
    window.show();
    tovani::testing::settle();
    const int status = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(status);
}
