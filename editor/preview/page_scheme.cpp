#include "editor/preview/page_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace tovani {

const QByteArray PageScheme::NAME = QByteArrayLiteral("tovani-preview");

void PageScheme::register_scheme() {
    // A host gives the page a real origin (storage and timers work as on a
    // web site). Not secure: a page on a secure origin would have its http
    // pictures upgraded or blocked, unlike the same page opened from a file.
    QWebEngineUrlScheme scheme(NAME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PageScheme::page_url() { return QUrl(QString::fromLatin1(NAME) + QStringLiteral("://page/")); }

PageScheme::PageScheme(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void PageScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    // Only the page itself: a relative address in the page finds nothing.
    QUrl asked = job->requestUrl();
    asked.setFragment(QString());
    if (asked != page_url() || job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the buffer on its own thread until the job ends; the
    // buffer holds its own (shared) copy of the text.
    auto* buffer = new QBuffer(job);
    buffer->setData(page_);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

}  // namespace tovani
