#include "editor/preview/preview_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QStackedLayout>

#include "editor/ui/callback_guard.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/fonts.h"
#include "editor/ui/widget_style.h"
#include "editor/preview/preview_engine.h"

namespace tovani {
namespace {

// The engine module sits beside the program once installed; test and bench
// programs live elsewhere and use the one in the build tree.
QString engine_module_path() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TOVANI_PREVIEW_ENGINE_FILE_NAME));
    if (QFileInfo::exists(beside)) return beside;
    return QStringLiteral(TOVANI_PREVIEW_ENGINE_BUILT);
}

// Drops Qt WebEngine's advice to share OpenGL contexts from the start while
// it lives; every other message goes where it went before.
class QuietEngineWarnings {
public:
    QuietEngineWarnings() { previous_ = qInstallMessageHandler(&filter); }
    ~QuietEngineWarnings() { qInstallMessageHandler(previous_); }
    QuietEngineWarnings(const QuietEngineWarnings&) = delete;
    QuietEngineWarnings& operator=(const QuietEngineWarnings&) = delete;

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
        if (previous_) previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace

const QString PreviewView::FAILURE_TEXT = QStringLiteral("预览出错了，改一下积木会重新加载");
const QString PreviewView::STARTING_TEXT = QStringLiteral("正在打开预览…");
const QString PreviewView::TOO_LARGE_TEXT =
    QStringLiteral("这个网页太大了（超过 4 MB），预览里放不下。\n请用「▶ 浏览器预览」在浏览器里看，或者导出网页。");

PreviewView::PreviewView(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFont(ui_font(QStringLiteral("微软雅黑"), 10));
    set_foreground(message_, QColor(QStringLiteral("#888")));
    set_background(message_, Qt::white);
    stack_->addWidget(message_);

    load_timer_.setSingleShot(true);
    connect(&load_timer_, &QTimer::timeout, this, [this] { run_guarded([this] { load_waiting_page(); }); });
}

PreviewView::~PreviewView() = default;

void PreviewView::show_page(std::shared_ptr<const std::string> html) {
    waiting_ = std::move(html);
    page_waiting_ = true;
    schedule();
}

void PreviewView::schedule() {
    if (!engine_ || !isVisible() || !page_waiting_ || load_timer_.isActive()) return;
    // At once after a quiet spell; otherwise when the interval is up, or
    // when the running load may be cut short.
    const qint64 since = since_load_.isValid() ? since_load_.elapsed() : MAX_LOAD_WAIT_MS;
    const qint64 wait = (load_running_ ? MAX_LOAD_WAIT_MS : MIN_LOAD_INTERVAL_MS) - since;
    load_timer_.start(int(std::max<qint64>(0, wait)));
}

void PreviewView::load_waiting_page() {
    if (!engine_ || !page_waiting_ || !isVisible()) return;  // loads when shown again
    since_load_.start();
    load_running_ = true;
    page_waiting_ = false;
    if (waiting_->size() > MAX_PAGE_BYTES) {
        load_running_ = false;
        show_message(TOO_LARGE_TEXT);
        return;
    }
    stack_->setCurrentWidget(engine_->view());
    engine_->load(QByteArray::fromStdString(*waiting_));
}

void PreviewView::load_ended() {
    load_running_ = false;
    // A page that came while the last one loaded need not wait for the
    // cut-short deadline any longer.
    load_timer_.stop();
    schedule();
}

void PreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!engine_ && !engine_failed_ && !engine_starting_) {
        // Starting the engine keeps the interface busy for most of a second:
        // let the chosen tab paint its note first.
        engine_starting_ = true;
        show_message(STARTING_TEXT);
        QTimer::singleShot(START_DELAY_MS, this, [this] { run_guarded([this] { start_engine(); }); });
    }
    schedule();
}

void PreviewView::start_engine() {
    engine_starting_ = false;
    // Qt WebEngine warns that it was not set up before the application
    // object: on purpose, as that would cost every start-up.
    const QuietEngineWarnings quiet;
    QLibrary module(engine_module_path());
    auto create = reinterpret_cast<CreatePreviewEngine>(module.resolve(CREATE_PREVIEW_ENGINE));
    if (!create) {
        engine_failed_ = true;
        show_message(QStringLiteral("预览用不了：没有找到网页引擎。\n") + module.errorString());
        return;
    }
    // The module stays loaded for the life of the process (QLibrary never
    // unloads on its own).
    PreviewEngine::Events events;
    events.finished = [this](bool ok) {
        load_ended();
        if (ok) Q_EMIT pageLoaded();
    };
    events.failed = [this] {
        show_message(FAILURE_TEXT);
        load_ended();
    };
    engine_.reset(create(this, dialogs_, std::move(events)));
    if (!engine_) {
        // The preview's network fence could not start: no preview without it.
        engine_failed_ = true;
        show_message(QStringLiteral("预览用不了：预览的网络保护没有启动。"));
        return;
    }
    stack_->addWidget(engine_->view());
    stack_->setCurrentWidget(engine_->view());
    schedule();
}

void PreviewView::show_message(const QString& text) {
    message_->setText(text);
    stack_->setCurrentWidget(message_);
}

bool PreviewView::showing_failure() const {
    return stack_->currentWidget() == message_ && message_->text() == FAILURE_TEXT;
}

void PreviewView::evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    if (!engine_) {
        if (done) done(QVariant());
        return;
    }
    engine_->evaluate(script, std::move(done));
}

qint64 PreviewView::renderer_pid() const { return engine_ ? engine_->renderer_pid() : 0; }

QWidget* PreviewView::input_widget() const { return engine_ ? engine_->view()->focusProxy() : nullptr; }

}  // namespace tovani
