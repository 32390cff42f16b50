#pragma once
// A tiny HTTP server on 127.0.0.1 for the fetch tests: each path answers
// with a fixed status, headers and body, or never answers at all.

#include <map>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace tovani::testing {

struct StubReply {
    int status = 200;
    QByteArray body;
    QByteArray location;   // for redirects
    bool silent = false;   // keep the connection open and say nothing
};

class HttpStub : public QObject {
public:
    HttpStub();
    QString url(const QString& path) const;
    void route(const QString& path, StubReply reply) { routes_[path] = std::move(reply); }
    QByteArray last_user_agent;

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    std::map<QString, StubReply> routes_;
};

}  // namespace tovani::testing
