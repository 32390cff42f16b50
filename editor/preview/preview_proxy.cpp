/*
 * Accepts loopback connections on a port the system picks and gives each accepted socket to a new
 * ProxyConnection parented to this proxy, which shares the proxy's resolver and destination rule;
 * listen() must succeed before port() means anything.
 */
#include "editor/preview/preview_proxy.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpServer>

#include "editor/preview/proxy_connection.h"

namespace tovani {

void PreviewProxy::resolve_with_system(const QString& host, QObject* context, Addresses done) {
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
        // Any lookup error becomes an empty list, which the connection answers with 502.
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

PreviewProxy::PreviewProxy(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), server_(new QTcpServer(this)) {
    server_->setProxy(QNetworkProxy::NoProxy);
    connect(server_, &QTcpServer::newConnection, this, &PreviewProxy::take_connections);
}

PreviewProxy::~PreviewProxy() = default;

bool PreviewProxy::listen() { return server_->listen(QHostAddress::LocalHost, 0); }

quint16 PreviewProxy::port() const { return server_->serverPort(); }

void PreviewProxy::take_connections() {
    // One newConnection signal may stand for several waiting sockets, so all are taken.
    while (QTcpSocket* client = server_->nextPendingConnection())
        new ProxyConnection(client, options_.resolve, options_.rule, this);
}

}  // namespace tovani
