#pragma once
// Serves the preview's page from memory under tovani-preview://page/. A page
// of any size loads this way (QWebEnginePage::setHtml stops at 2 MB), and the
// page's origin is neither a file nor local, so it cannot read local files.

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace tovani {

class PageScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static const QByteArray NAME;

    // Makes the scheme known to the web engine. Call once, before the first
    // web engine profile or page exists; later calls are ignored.
    static void register_scheme();
    // The address the preview's page is served at.
    static QUrl page_url();

    explicit PageScheme(QObject* parent);

    // The page text served from now on.
    void set_page(const QByteArray& html) { page_ = html; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QByteArray page_;
};

}  // namespace tovani
