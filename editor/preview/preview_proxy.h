#pragma once
// The preview's way to the web: a small HTTP proxy on this computer's
// loopback address, through which the web engine sends all of the preview's
// traffic (plain http, and https and web sockets through tunnels). It looks
// each name up itself, once, and connects only to the addresses it judged
// (destination_rule.h): never to this computer, the networks beside it, or
// this computer's own public address. A redirect is a new request, so it is
// judged again.
//
// Only the preview may use it: every request must carry a secret made for
// this run, which the preview's pages answer and other programs on this
// computer do not know.

#include <functional>

#include <QByteArray>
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

    // The user name the preview answers with; the password is this run's secret.
    static const QByteArray USER;

    explicit PreviewProxy(Options options, QObject* parent = nullptr);
    ~PreviewProxy() override;

    // Listens on 127.0.0.1, on a port the system picks.
    bool listen();
    quint16 port() const;
    QByteArray password() const { return password_; }

private:
    void take_connections();

    Options options_;
    QByteArray password_;
    QByteArray credentials_;
    QTcpServer* server_ = nullptr;
};

}  // namespace tovani
