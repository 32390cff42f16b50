#pragma once
// The preview's first gate, inside the web engine: blocks every request of
// its pages to "localhost" and to addresses written out that are not public
// (local_network.h), which the engine might otherwise send past any proxy.
// Everything else goes on to the preview's proxy, which looks names up and
// judges where they lead (preview_proxy.h).

#include <QWebEngineUrlRequestInterceptor>

namespace tovani {

class LocalNetworkFence : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace tovani
