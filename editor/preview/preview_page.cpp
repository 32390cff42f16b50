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

// A box this soon after the last one closed continues a run of boxes; the
// third of a run offers to show no more of them.
constexpr qint64 BOX_RUN_GAP_MS = 3'000;
constexpr int BOXES_BEFORE_OFFER = 2;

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

void PreviewPage::page_loading() {
    last_input_.invalidate();
    since_box_.invalidate();
    boxes_in_row_ = 0;
    boxes_silenced_ = false;
}

PageBoxAnswer PreviewPage::ask(PageBox box) {
    // Silenced: the page goes on as if the user said "取消" (confirm() is
    // false, prompt() null); a loop of them keeps the page busy, and the
    // page is ended as hung like any other.
    if (boxes_silenced_) return {};
    const bool in_run = since_box_.isValid() && since_box_.elapsed() < BOX_RUN_GAP_MS;
    boxes_in_row_ = in_run ? boxes_in_row_ + 1 : 1;
    box.title = QStringLiteral("网页提示");
    box.offer_silence = boxes_in_row_ > BOXES_BEFORE_OFFER;

    // While the box is up the page's process waits for it, so it is not
    // taken for hung.
    ++dialogs_open_;
    struct Closing {
        PreviewPage* page;
        ~Closing() {
            page->since_box_.start();
            if (--page->dialogs_open_ == 0) Q_EMIT page->dialogsClosed();
        }
    } closing{this};
    const PageBoxAnswer answer = dialogs_.page_box(window_, box);
    if (answer.silence) boxes_silenced_ = true;
    return answer;
}

void PreviewPage::javaScriptAlert(const QUrl&, const QString& text) {
    ask({PageBox::Kind::Alert, {}, text, {}, false});
}

bool PreviewPage::javaScriptConfirm(const QUrl&, const QString& text) {
    return ask({PageBox::Kind::Confirm, {}, text, {}, false}).accepted;
}

bool PreviewPage::javaScriptPrompt(const QUrl&, const QString& text, const QString& value, QString* result) {
    const PageBoxAnswer answer = ask({PageBox::Kind::Prompt, {}, text, value, false});
    if (answer.accepted && result) *result = answer.value;
    return answer.accepted;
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
