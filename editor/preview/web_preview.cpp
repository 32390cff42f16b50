// The preview engine module: the web view of the live preview, its page, the
// page's own address, and the watch on the page's process. The editor loads
// this module the first time "预览" is shown.
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "editor/core/dialogs.h"
#include "editor/preview/page_scheme.h"
#include "editor/preview/preview_engine.h"
#include "editor/preview/preview_page.h"

namespace tovani {
namespace {

// How often the page's process is asked whether it still answers, and how
// long an answer may take before the page counts as hung (an endless loop).
constexpr int PING_INTERVAL_MS = 1000;
constexpr qint64 HUNG_AFTER_MS = 3000;

const QString SCROLL_SCRIPT = QStringLiteral("tovani-keep-scroll");

class WebPreview final : public QObject, public PreviewEngine {
public:
    WebPreview(QWidget* parent, Dialogs& dialogs, Events events);
    ~WebPreview() override;

    QWidget* view() const override { return view_; }
    void load(const QByteArray& html) override;
    void evaluate(const QString& script, std::function<void(const QVariant&)> done) override;
    qint64 renderer_pid() const override { return page_->renderProcessPid(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_now();
    void keep_scroll(const QPointF& at);
    void forget_ping();
    void ping();
    void on_terminated(QWebEnginePage::RenderProcessTerminationStatus status);

    Events events_;
    QWebEngineProfile* profile_ = nullptr;
    PageScheme* scheme_ = nullptr;
    PreviewPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;

    QByteArray waiting_page_;  // held back while a box of the page is open
    bool page_waiting_ = false;
    bool loading_ = false;     // between our load and its end
    bool has_page_ = false;    // a page is shown (or loading) in a live process
    QPointF scroll_;           // where the page shown last was scrolled to

    QTimer ping_timer_;
    QElapsedTimer ping_sent_;  // valid while a ping waits for its answer
    quint64 ping_round_ = 0;   // answers of older rounds are ignored
};

WebPreview::WebPreview(QWidget* parent, Dialogs& dialogs, Events events) : events_(std::move(events)) {
    // Off the record: nothing of the preview is written to disk.
    profile_ = new QWebEngineProfile(this);
    scheme_ = new PageScheme(this);
    profile_->installUrlSchemeHandler(PageScheme::NAME, scheme_);

    page_ = new PreviewPage(profile_, dialogs, parent->window(), this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);  // typing on the stage goes on
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    view_ = new QWebEngineView(parent);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);  // its entries would navigate or save
    view_->installEventFilter(this);                  // the view's input widget comes later

    connect(page_, &QWebEnginePage::loadStarted, this, [this] { forget_ping(); });
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int) { forget_ping(); });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        forget_ping();
        if (!loading_) return;
        loading_ = false;
        // Again, now that pictures have their sizes: the page may be taller.
        page_->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(scroll_.x()).arg(scroll_.y()),
                             QWebEngineScript::ApplicationWorld);
        if (events_.loaded) events_.loaded();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { on_terminated(status); });
    connect(page_, &PreviewPage::dialogs_closed, this, [this] {
        forget_ping();
        if (page_waiting_) load_now();
    });

    ping_timer_.setInterval(PING_INTERVAL_MS);
    connect(&ping_timer_, &QTimer::timeout, this, [this] { ping(); });
    ping_timer_.start();
}

WebPreview::~WebPreview() {
    ping_round_ = ~quint64(0);
    delete view_;
    delete page_;  // before its profile
}

void WebPreview::load(const QByteArray& html) {
    waiting_page_ = html;
    page_waiting_ = true;
    // The page's process waits for the open box; it loads after it closes.
    if (!page_->in_dialog()) load_now();
}

void WebPreview::load_now() {
    // While our last load runs, its page has not scrolled yet: keep the old aim.
    if (has_page_ && !loading_) keep_scroll(page_->scrollPosition());
    scheme_->set_page(waiting_page_);
    waiting_page_.clear();
    page_waiting_ = false;
    loading_ = true;
    has_page_ = true;
    page_->load(PageScheme::page_url());
}

void WebPreview::keep_scroll(const QPointF& at) {
    scroll_ = at;
    // As soon as the new page is parsed, before pictures arrive, so it does
    // not flash at the top.
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(SCROLL_SCRIPT)) scripts.remove(old);
    if (at.isNull()) return;
    QWebEngineScript script;
    script.setName(SCROLL_SCRIPT);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("window.scrollTo(%1, %2);").arg(at.x()).arg(at.y()));
    scripts.insert(script);
}

void WebPreview::evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [done = std::move(done)](const QVariant& result) {
        if (done) done(result);
    });
}

bool WebPreview::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The widget that takes the view's input is made with the page's
        // process, and made again after a crash.
        if (watched == view_) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        page_->note_user_input();
        break;
    default:
        break;
    }
    return false;
}

void WebPreview::forget_ping() {
    ++ping_round_;
    ping_sent_.invalidate();
}

void WebPreview::ping() {
    if (!has_page_ || page_->in_dialog()) return;
    if (ping_sent_.isValid()) {
        if (ping_sent_.elapsed() < HUNG_AFTER_MS) return;
        // Hung: end the page's process (never wait for it). The page reports
        // the end through renderProcessTerminated, as for a crash.
        forget_ping();
        const qint64 pid = page_->renderProcessPid();
        if (pid > 0 && pid != qint64(getpid())) ::kill(pid_t(pid), SIGKILL);
        else on_terminated(QWebEnginePage::KilledTerminationStatus);
        return;
    }
    ping_sent_.start();
    const quint64 round = ++ping_round_;
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld, [this, round](const QVariant&) {
        if (round == ping_round_) ping_sent_.invalidate();
    });
}

void WebPreview::on_terminated(QWebEnginePage::RenderProcessTerminationStatus status) {
    if (status == QWebEnginePage::NormalTerminationStatus) return;
    forget_ping();
    has_page_ = false;
    loading_ = false;
    scroll_ = {};
    if (events_.failed) events_.failed();
}

}  // namespace
}  // namespace tovani

extern "C" Q_DECL_EXPORT tovani::PreviewEngine* tovani_create_preview_engine_v1(
    QWidget* parent, tovani::Dialogs& dialogs, tovani::PreviewEngine::Events events) {
    static bool started = false;
    if (!started) {
        started = true;
        // Chromium refuses to run as root inside its sandbox; ordinary users keep it.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        tovani::PageScheme::register_scheme();
    }
    return new tovani::WebPreview(parent, dialogs, std::move(events));
}
