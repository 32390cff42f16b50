#include "editor/preview/preview_page.h"

#include <QWebEngineNewWindowRequest>
#include <QWidget>

#include "editor/ui/dialogs.h"
#include "editor/preview/local_network.h"
#include "editor/preview/page_scheme.h"

namespace tovani {
namespace {

// A navigation this long after the user's last click or key in the preview
// still counts as the user's (long enough for a short "wait" before "goto").
constexpr qint64 USER_NAVIGATION_WINDOW_MS = 10'000;

// An alert this soon after the last one closed continues a run of alerts;
// the third of a run offers to show no more of them.
constexpr qint64 ALERT_RUN_GAP_MS = 3'000;
constexpr int ALERTS_BEFORE_OFFER = 2;

// A public web address; the local network is fenced off in the browser too.
bool is_web_address(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !is_local_network_url(url);
}

bool is_own_page(QUrl url) {
    url.setFragment(QString());
    return url == PageScheme::page_url();
}

}  // namespace

PreviewPage::PreviewPage(QWebEngineProfile* profile, Dialogs& dialogs, QWidget* window, QObject* parent)
    : QWebEnginePage(profile, parent), dialogs_(dialogs), window_(window) {
    // Links with a target and window.open() ask for a new window.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { leave_for(request.requestedUrl()); });
}

template <class F>
auto PreviewPage::in_box(F show) {
    ++dialogs_open_;
    struct Closing {
        PreviewPage* page;
        ~Closing() {
            if (--page->dialogs_open_ == 0) Q_EMIT page->dialogsClosed();
        }
    } closing{this};
    return show();
}

void PreviewPage::page_loading() {
    last_input_.invalidate();
    since_alert_.invalidate();
    alerts_in_row_ = 0;
    alerts_silenced_ = false;
}

void PreviewPage::javaScriptAlert(const QUrl&, const QString& text) {
    if (alerts_silenced_) return;
    const bool in_run = since_alert_.isValid() && since_alert_.elapsed() < ALERT_RUN_GAP_MS;
    alerts_in_row_ = in_run ? alerts_in_row_ + 1 : 1;
    const bool offer = alerts_in_row_ > ALERTS_BEFORE_OFFER;
    const bool silence = in_box([&] { return dialogs_.page_alert(window_, QStringLiteral("网页提示"), text, offer); });
    since_alert_.start();
    if (silence) alerts_silenced_ = true;
}

bool PreviewPage::javaScriptConfirm(const QUrl& origin, const QString& text) {
    return in_box([&] { return QWebEnginePage::javaScriptConfirm(origin, text); });
}

bool PreviewPage::javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) {
    return in_box([&] { return QWebEnginePage::javaScriptPrompt(origin, text, value, result); });
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (!is_main_frame) {
        // Frames inside the page may show web pages, never local files.
        const QString scheme = url.scheme();
        return is_web_address(url) || scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
               scheme == QLatin1String("blob");
    }
    // The preview's own loads, a reload, and jumps within the page.
    if (is_own_page(url) && (type == NavigationTypeTyped || type == NavigationTypeReload || url.hasFragment()))
        return true;
    leave_for(url);
    return false;
}

void PreviewPage::leave_for(const QUrl& url) {
    if (!is_web_address(url)) return;
    if (!last_input_.isValid() || last_input_.elapsed() > USER_NAVIGATION_WINDOW_MS) return;
    dialogs_.openUrl(url);
}

}  // namespace tovani
