/*
 * Downloads an extension script over http or https and turns every way the download can end into a
 * TovaniError with a message for the user. After validating the address, fetch_extension_source
 * sends one GET, checks each redirect itself and waits in a local event loop that a single-shot
 * timer can cut short. The outcomes are then tested in a fixed order: refused redirect, timeout,
 * HTTP error status, network error, then any other status. The body is returned only when it is
 * valid UTF-8.
 */
#include "editor/extensions/extension_fetch.h"

#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "editor/core/errors.h"
#include "editor/core/unicode.h"

namespace tovani {
namespace {

bool is_web_scheme(const QUrl& url) { return url.scheme() == "http" || url.scheme() == "https"; }

std::string text(const QString& s) { return s.toStdString(); }

// The usual network failures in the user's words; Qt's own text for the rest.
std::string network_reason(QNetworkReply::NetworkError error, const QString& qt_text) {
    switch (error) {
    case QNetworkReply::HostNotFoundError: return "找不到这个网址的服务器";
    case QNetworkReply::ConnectionRefusedError: return "服务器拒绝了连接";
    case QNetworkReply::RemoteHostClosedError: return "服务器中途断开了连接";
    case QNetworkReply::SslHandshakeFailedError: return "安全连接（HTTPS）建立失败，证书可能有问题";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return "网络暂时不可用";
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError: return "连不上代理服务器";
    case QNetworkReply::TooManyRedirectsError: return "网址重定向的次数太多";
    default: return text(qt_text);
    }
}

// Renders milliseconds as seconds with up to three significant digits: 15000 gives "15", 2500
// gives "2.5", 12345 gives "12.3".
std::string seconds_text(int ms) { return QString::number(ms / 1000.0, 'g', 3).toStdString(); }

}  // namespace

void check_extension_address(const QString& address) {
    // StrictMode makes a malformed address invalid instead of repairing it; a URL with an empty
    // host is refused as well.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !is_web_scheme(url))
        throw TovaniError("只支持 http:// 或 https:// 开头的网址：" + text(address));
}

std::string fetch_extension_source(const QString& address, int timeout_ms) {
    check_extension_address(address);
    const QUrl url(address, QUrl::StrictMode);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tovani-Extension-Loader"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout_ms);

    QNetworkReply* reply = manager.get(request);
    // Detached from the manager so that the unique_ptr alone deletes it; because it is declared
    // after the manager, it is destroyed first.
    reply->setParent(nullptr);
    std::unique_ptr<QNetworkReply> owned(reply);

    bool timed_out = false;
    QString refused_redirect;
    QUrl last = url;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        // Our own check as well, whatever Qt's policy lets through.
        const QUrl next = last.resolved(target);
        if (!is_web_scheme(next) || (last.scheme() == "https" && next.scheme() == "http")) {
            refused_redirect = next.toString();
            reply->abort();
            return;
        }
        last = next;
    });

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timed_out = true;
        reply->abort();
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout_ms);
    // Skips the loop if the reply has already finished; otherwise the loop would wait for a
    // finished signal that has already been sent.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    // Qt refuses https -> http and unknown schemes itself, before `redirected`.
    const QByteArray location = reply->rawHeader("Location");
    // In that case redirected never fired, so `last` is still the page that sent the Location
    // header, and the refused target is resolved against it.
    if (refused_redirect.isEmpty() && !location.isEmpty() &&
        (reply->error() == QNetworkReply::ProtocolUnknownError || reply->error() == QNetworkReply::InsecureRedirectError))
        refused_redirect = last.resolved(QUrl::fromEncoded(location)).toString();
    if (!refused_redirect.isEmpty())
        throw TovaniError("网址被重定向到不允许的地址：" + text(refused_redirect));
    if (timed_out || reply->error() == QNetworkReply::TimeoutError ||
        (reply->error() == QNetworkReply::OperationCanceledError))
        throw TovaniError("下载超时（超过 " + seconds_text(timeout_ms) + " 秒）");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the network error because Qt also reports an error for such statuses, for
    // example on a 404; this way the user sees "HTTP 404".
    if (status.isValid() && status.toInt() >= 400)
        throw TovaniError("服务器返回错误：HTTP " + std::to_string(status.toInt()));
    if (reply->error() != QNetworkReply::NoError)
        throw TovaniError("网络错误：" + network_reason(reply->error(), reply->errorString()));
    if (!status.isValid() || status.toInt() >= 300)
        throw TovaniError("服务器没有返回扩展文件（HTTP " + std::to_string(status.toInt()) + "）");

    const QByteArray body = reply->readAll();
    std::string bytes(body.constData(), static_cast<std::size_t>(body.size()));
    if (!unicode::is_valid_utf8(bytes)) throw TovaniError("下载的扩展不是有效的 UTF-8 文本");
    return bytes;
}

}  // namespace tovani
