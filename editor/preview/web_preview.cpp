// The preview engine module: the web view of the live preview, its page, the
// page's own address, and the watch on the page's process. The editor loads
// this module the first time "预览" is shown.
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "editor/ui/dialogs.h"
#include "editor/preview/keep_scroll.h"
#include "editor/preview/local_network_fence.h"
#include "editor/preview/page_scheme.h"
#include "editor/preview/preview_engine.h"
#include "editor/preview/preview_network.h"
#include "editor/preview/preview_page.h"

// Qt's own first step of the web engine (exported, without a public header):
// the OpenGL context that the web views share. It runs beside the application
// object's construction when Qt WebEngine is linked into the program; here it
// runs when the module is first used, as the engine cannot start without it.
namespace QtWebEngineCore {
void initialize();
}

namespace tovani {
namespace {

// How often the page's process is asked whether it still answers, and how
// long it may go without answering before the page counts as hung (an
// endless loop). Any answer counts, also a late one to an older question:
// it shows that the page's thread runs.
constexpr int PING_INTERVAL_MS = 500;
constexpr qint64 HUNG_AFTER_MS = 4000;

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
    void forget_pings();
    void ping();
    void on_terminated(QWebEnginePage::RenderProcessTerminationStatus status);

    Events events_;
    QWebEngineProfile* profile_ = nullptr;
    PageScheme* scheme_ = nullptr;
    PreviewPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;

    QByteArray waiting_page_;  // held back while a box of the page is open
    bool page_waiting_ = false;
    bool has_page_ = false;    // a page is shown (or loading) in a live process

    QTimer ping_timer_;
    QElapsedTimer unanswered_;  // since the oldest unanswered ping; invalid when none
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers after the end
};

WebPreview::WebPreview(QWidget* parent, Dialogs& dialogs, Events events) : events_(std::move(events)) {
    // Off the record: nothing of the preview is written to disk.
    profile_ = new QWebEngineProfile(this);
    scheme_ = new PageScheme(this);
    profile_->installUrlSchemeHandler(PageScheme::NAME, scheme_);
    // A page shared by someone else must not reach this computer or the
    // devices beside it, whatever element or script asks: the addresses
    // that say so are blocked here, everything else goes through the
    // preview's proxy, which looks names up and judges where they lead.
    profile_->setUrlRequestInterceptor(new LocalNetworkFence(profile_));

    page_ = new PreviewPage(profile_, dialogs, parent->window(), this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);  // typing on the stage goes on
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    page_->scripts().insert(keep_scroll_script());

    view_ = new QWebEngineView(parent);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);  // its entries would navigate or save
    view_->installEventFilter(this);                  // the view's input widget comes later

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (events_.finished) events_.finished(ok);
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { on_terminated(status); });
    connect(page_, &PreviewPage::dialogsClosed, this, [this] {
        forget_pings();
        if (page_waiting_) load_now();
    });

    ping_timer_.setInterval(PING_INTERVAL_MS);
    connect(&ping_timer_, &QTimer::timeout, this, [this] { ping(); });
    ping_timer_.start();
}

WebPreview::~WebPreview() {
    *alive_ = false;
    // The page's process ends with the page: that is no failure to show.
    page_->disconnect(this);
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
    scheme_->set_page(waiting_page_);
    waiting_page_.clear();
    page_waiting_ = false;
    has_page_ = true;
    page_->page_loading();
    page_->load(PageScheme::page_url());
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

void WebPreview::forget_pings() { unanswered_.invalidate(); }

void WebPreview::ping() {
    if (!has_page_ || page_->in_dialog()) return;
    if (unanswered_.isValid() && unanswered_.elapsed() >= HUNG_AFTER_MS) {
        // Hung: end the page's process (never wait for it). The page reports
        // the end through renderProcessTerminated, as for a crash.
        forget_pings();
        const qint64 pid = page_->renderProcessPid();
        if (pid > 0 && pid != qint64(getpid())) ::kill(pid_t(pid), SIGKILL);
        else on_terminated(QWebEnginePage::KilledTerminationStatus);
        return;
    }
    if (!unanswered_.isValid()) unanswered_.start();
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [this, alive = alive_](const QVariant&) {
                             if (*alive) forget_pings();
                         });
}

void WebPreview::on_terminated(QWebEnginePage::RenderProcessTerminationStatus) {
    // Whatever the status: a process that ended by itself while its page is
    // shown (an exit, a kill from outside) leaves a blank pane otherwise.
    forget_pings();
    has_page_ = false;
    if (events_.failed) events_.failed();
}

// The preview's network lives as long as the application: every preview
// of every window uses it.
class NetworkHolder : public QObject {
public:
    NetworkHolder(std::unique_ptr<PreviewNetwork> network, QObject* parent)
        : QObject(parent), network(std::move(network)) {}
    const std::unique_ptr<PreviewNetwork> network;
};

std::optional<PreviewNetworkSeams>& seams_for_tests() {
    static std::optional<PreviewNetworkSeams> seams;
    return seams;
}

bool started = false;  // the web engine and the preview's network

}  // namespace
}  // namespace tovani

extern "C" Q_DECL_EXPORT bool tovani_preview_network_seams_for_tests_v1(const tovani::PreviewNetworkSeams& seams) {
    if (tovani::started) return false;
    tovani::seams_for_tests() = seams;
    return true;
}

extern "C" Q_DECL_EXPORT tovani::PreviewEngine* tovani_create_preview_engine_v1(
    QWidget* parent, tovani::Dialogs& dialogs, tovani::PreviewEngine::Events events) {
    using tovani::started;
    static tovani::PreviewNetwork* network = nullptr;
    const bool first = !started;
    if (first) {
        started = true;
        // Chromium refuses to run as root inside its sandbox; ordinary users keep it.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // Before the engine reads its switches, which name the proxy.
        if (std::unique_ptr<tovani::PreviewNetwork> made = tovani::PreviewNetwork::start(tovani::seams_for_tests()))
            network = (new tovani::NetworkHolder(std::move(made), QCoreApplication::instance()))->network.get();
        QtWebEngineCore::initialize();
        tovani::PageScheme::register_scheme();
    }
    // Without its fence the preview does not run at all.
    if (!network) return nullptr;
    auto* preview = new tovani::WebPreview(parent, dialogs, std::move(events));
    if (first) network->engine_started();
    return preview;
}
