#pragma once
// Blocks every request of the preview's pages to this computer and the local
// network (local_network.h), before it leaves the web engine.

#include <QWebEngineUrlRequestInterceptor>

namespace tovani {

class LocalNetworkFence : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace tovani
