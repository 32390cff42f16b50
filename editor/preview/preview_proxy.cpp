#include "editor/preview/preview_proxy.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>

#include "editor/preview/proxy_connection.h"
#include "editor/preview/proxy_request.h"

namespace tovani {
namespace {

QByteArray fresh_secret() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

const QByteArray PreviewProxy::USER = QByteArrayLiteral("tovani-preview");

void PreviewProxy::resolve_with_system(const QString& host, QObject* context, Addresses done) {
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

PreviewProxy::PreviewProxy(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), password_(fresh_secret()),
      credentials_(basic_credentials(USER, password_)), server_(new QTcpServer(this)) {
    // The application's proxy is this one once the preview runs.
    server_->setProxy(QNetworkProxy::NoProxy);
    connect(server_, &QTcpServer::newConnection, this, &PreviewProxy::take_connections);
}

PreviewProxy::~PreviewProxy() = default;

bool PreviewProxy::listen() { return server_->listen(QHostAddress::LocalHost, 0); }

quint16 PreviewProxy::port() const { return server_->serverPort(); }

void PreviewProxy::take_connections() {
    while (QTcpSocket* client = server_->nextPendingConnection())
        new ProxyConnection(client, options_.resolve, options_.rule, credentials_, this);
}

}  // namespace tovani
