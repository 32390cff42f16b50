// Opens every dialog of the editor in turn and saves a picture of each, for
// docs/dialogs/. Not a test: run it by hand on a real X server with a window
// manager, so the pictures show the title bars:
//   xvfb-run -a -s "-screen 0 1280x800x24" sh -c \
//     'openbox & sleep 1; ./build/tests/bin/dialog_shots docs/dialogs'
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/document/document.h"
#include "editor/views/property_editors.h"
#include "editor/views/stage_view.h"
#include "editor/window/left_pane.h"
#include "editor/window/main_window.h"
#include "editor/ui/callback_guard.h"
#include "editor/window/editor_main.h"
#include "editor/ui/file_chooser.h"
#include "editor/views/extension_panel.h"

namespace {

using tovani::MainWindow;

QString out_dir;
int failures = 0;

void breathe(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The windows still to come, in order: the title to wait for, the picture's
// name (none when empty), and what to do with the window afterwards. An action that opens a
// modal window defers that with a timer, so the watcher stays free.
struct Expected {
    QString title, name;
    std::function<void(QWidget*)> then;
};
std::deque<Expected> expected;

void expect(const QString& title, const QString& name, std::function<void(QWidget*)> then) {
    expected.push_back({title, name, std::move(then)});
}

QWidget* visible_window(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Saves the window with its frame, as the screen shows it.
void shoot(QWidget* window, const QString& name) {
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = out_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!shot.save(path)) ++failures;
    std::printf("%s\n", path.toUtf8().constData());
}

// Runs in every event loop, the dialogs' own included.
void watch() {
    static bool busy = false;
    static QElapsedTimer seen;
    if (busy || expected.empty()) return;
    QWidget* window = visible_window(expected.front().title);
    if (!window) {
        seen.invalidate();
        return;
    }
    if (!seen.isValid()) seen.start();
    if (seen.elapsed() < 700) return;  // drawn and placed by the window manager
    busy = true;
    seen.invalidate();
    const Expected next = expected.front();
    expected.pop_front();
    if (!next.name.isEmpty()) shoot(window, next.name);
    next.then(window);
    busy = false;
}

// Waits until every expected window has been shot.
void wait_for_all() {
    QElapsedTimer timer;
    timer.start();
    while (!expected.empty() && timer.elapsed() < 15000) breathe(50);
    for (const Expected& e : expected) std::fprintf(stderr, "never shown: %s\n", e.title.toUtf8().constData());
    failures += static_cast<int>(expected.size());
    expected.clear();
}

void reject(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    else window->close();
}

std::function<void(QWidget*)> press(const QString& text) {
    return [text](QWidget* window) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == text) return b->click();
        ++failures;
    };
}

// Types `name` into a chooser and presses its main button a moment later.
std::function<void(QWidget*)> choose(const QString& name) {
    return [name](QWidget* window) {
        auto* chooser = static_cast<tovani::FileChooser*>(window);
        chooser->name_edit()->setText(name);
        QTimer::singleShot(0, chooser, [chooser] { chooser->accept(); });
    };
}

// The real dialogs, with a browser that never starts.
class NoBrowser : public tovani::QtDialogs {
public:
    bool openUrl(const QUrl&) override { return false; }
};

void shoot_all(MainWindow& app) {
    // Choosers start in the working folder: a small one of sample files.
    QTemporaryDir samples;
    for (const char* name : {"我的网页.brick", "作品集.brick", "我的网页.html", "天气.py"})
        QFile(samples.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    QDir::setCurrent(samples.path());

    expect(QStringLiteral("清空"), QStringLiteral("clear_question"), reject);
    app.clear();
    wait_for_all();

    expect(QStringLiteral("另存为"), QStringLiteral("save_project_chooser"), reject);
    app.save_project();
    wait_for_all();

    expect(QStringLiteral("打开"), QStringLiteral("open_project_chooser"), reject);
    app.open_project();
    wait_for_all();

    // Export under a taken name: the question, then the success box.
    const QString page = samples.filePath(QStringLiteral("我的网页.html"));
    expect(QStringLiteral("另存为"), QStringLiteral("export_chooser"), choose(page));
    expect(QStringLiteral("文件已存在"), QStringLiteral("replace_question"), press(QStringLiteral("是")));
    expect(QStringLiteral("导出成功"), QStringLiteral("export_done"), reject);
    app.export_html();
    wait_for_all();

    // The extension's file chooser, refusing what is no document.
    expect(QStringLiteral("打开"), QStringLiteral("extension_file_chooser"), choose(QStringLiteral("/proc/kmsg")));
    expect(QStringLiteral("不能选择这个位置"), QStringLiteral("refusal_system_area"), reject);
    expect(QStringLiteral("打开"), QString(), reject);
    app.show_ext_manager();
    app.left_pane()->ext_panel()->import_ext_file();
    app.show_ext_manager();
    wait_for_all();

    // An address whose server takes the connection and never answers: the
    // safety question, the busy window, then the failure.
    auto* silent = new QTcpServer(&app);
    silent->listen(QHostAddress::LocalHost);
    app.show_ext_manager();
    auto& panel = *app.left_pane()->ext_panel();
    panel.toggle_custom();
    panel.ext_url()->setText(QStringLiteral("http://127.0.0.1:%1/extension.py").arg(silent->serverPort()));
    panel.set_fetch_timeout_ms(5000);
    expect(QStringLiteral("扩展安全确认"), QStringLiteral("extension_safety_question"), press(QStringLiteral("是")));
    expect(QStringLiteral("请稍候"), QStringLiteral("busy_window"), [](QWidget*) {});
    expect(QStringLiteral("加载失败"), QStringLiteral("address_failure"), reject);
    panel.import_ext_url();
    wait_for_all();
    app.show_ext_manager();

    expect(QStringLiteral("选一个颜色"), QStringLiteral("colour_picker"), reject);
    app.stage_view()->property_editors()->pick_color(app.document().root_id(), "bgcolor");
    wait_for_all();

    expect(QStringLiteral("无法打开浏览器"), QStringLiteral("preview_without_browser"), reject);
    app.preview();
    wait_for_all();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_shots OUTPUT_DIR\n");
        return 2;
    }
    tovani::TovaniApplication application(argc, argv);
    tovani::prepare_interface();
    out_dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The window's browser opener fails, for the last picture.
    MainWindow app(std::make_unique<NoBrowser>());
    app.show();
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [] { watch(); });
    watcher.start(100);
    QTimer::singleShot(500, [&] {
        shoot_all(app);
        application.quit();
    });
    application.exec();
    std::fflush(nullptr);
    std::_Exit(failures == 0 ? 0 : 1);
}
