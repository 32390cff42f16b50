#pragma once
// Runs the preview's proxy on a thread of its own, so that pictures and
// videos keep flowing while the interface thread is busy, and a large
// download costs the interface nothing.

#include <QThread>

#include "editor/preview/preview_proxy.h"

namespace tovani {

class ProxyThread {
public:
    // Starts the thread and the proxy's listening; check listening().
    explicit ProxyThread(PreviewProxy::Options options);
    // Ends the proxy with every connection it holds, then the thread.
    ~ProxyThread();
    ProxyThread(const ProxyThread&) = delete;
    ProxyThread& operator=(const ProxyThread&) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }

private:
    QThread thread_;
    PreviewProxy* proxy_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace tovani
