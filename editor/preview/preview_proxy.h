#pragma once
// The preview's way to the web: a small HTTP proxy on this computer's
// loopback address, through which the web engine sends all of the preview's
// traffic (plain http, and https and web sockets through tunnels). It looks
// each name up itself, once, and connects only to the addresses it judged
// (destination_rule.h): never to this computer, the networks beside it, or
// this computer's own public address. A redirect is a new request, so it is
// judged again.
//
// Only the editor may use it: a connection from any other program on this
// computer is refused (own_connection.h), so it is no open way to the web.

#include <functional>

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include "editor/preview/destination_rule.h"

class QTcpServer;

namespace tovani {

class PreviewProxy : public QObject {
    Q_OBJECT
public:
    using Addresses = std::function<void(QList<QHostAddress>)>;
    // Looks `host` up once and hands its addresses to `done` (none when the
    // name is unknown), on the thread of `context`; may answer at once.
    using Resolver = std::function<void(const QString& host, QObject* context, Addresses done)>;
    static void resolve_with_system(const QString& host, QObject* context, Addresses done);

    struct Options {
        Resolver resolve = &resolve_with_system;
        DestinationRule rule;
    };

    explicit PreviewProxy(Options options, QObject* parent = nullptr);
    ~PreviewProxy() override;

    // Listens on 127.0.0.1, on a port the system picks.
    bool listen();
    quint16 port() const;

private:
    void take_connections();

    Options options_;
    QTcpServer* server_ = nullptr;
};

}  // namespace tovani
