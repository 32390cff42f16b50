#pragma once
// One connection of the web engine to the preview's proxy: checks that it
// comes from the editor itself, reads its request, looks the name up, judges every address, connects to a
// judged one and then passes the bytes both ways. Refusals are HTTP answers
// (403 for a place the preview may not reach) after which the connection
// closes. One request per connection: the proxy closes it after the answer,
// so the next request, wherever it goes, is judged on its own.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include "editor/preview/preview_proxy.h"
#include "editor/preview/proxy_request.h"

class QTcpSocket;

namespace tovani {

class ProxyConnection : public QObject {
    Q_OBJECT
public:
    // Takes `client`; `resolve`, `rule` and `parent` outlive the connection.
    ProxyConnection(QTcpSocket* client, const PreviewProxy::Resolver& resolve, const DestinationRule& rule,
                    QObject* parent);

private:
    enum class State { ReadingHead, LookingUp, Connecting, Passing, Closing };

    void read_head();
    void start(const ProxyRequest& request);
    void looked_up(const QList<QHostAddress>& addresses);
    void connect_next();
    void server_connected();
    void answer_and_close(int status, const QByteArray& reason, const QString& text);
    void pass(QTcpSocket* from, QTcpSocket* to);
    void from_server();
    void closed(QTcpSocket* which);
    void end_when_both_closed();

    const PreviewProxy::Resolver& resolve_;
    const DestinationRule& rule_;

    State state_ = State::ReadingHead;
    QTcpSocket* client_ = nullptr;
    QTcpSocket* server_ = nullptr;
    QByteArray early_;            // the client's bytes before the server is connected
    ProxyRequest request_;
    QList<QHostAddress> addresses_;
    qsizetype next_address_ = 0;
    bool reading_answer_head_ = false;  // a plain request's answer head is rewritten
    QByteArray answer_head_;
    QTimer deadline_;
};

}  // namespace tovani
