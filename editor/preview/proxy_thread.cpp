/*
 * Creates the proxy, moves it to its own thread and blocks until that thread has made it listen;
 * the destructor deletes it on that thread before stopping the thread.
 */
#include "editor/preview/proxy_thread.h"

namespace tovani {

ProxyThread::ProxyThread(PreviewProxy::Options options) {
    thread_.setObjectName(QStringLiteral("preview proxy"));
    proxy_ = new PreviewProxy(std::move(options));
    proxy_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        proxy_, [this] { port_ = proxy_->listen() ? proxy_->port() : 0; }, Qt::BlockingQueuedConnection);
}

ProxyThread::~ProxyThread() {
    QMetaObject::invokeMethod(proxy_, [this] { delete proxy_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

}  // namespace tovani
