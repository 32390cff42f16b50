/*
 * Runs the stub server: the constructor listens on a free loopback port and hands each
 * connection's reads to serve, which gathers the request head, records its User-Agent and answers
 * from the table that route fills. Sockets are parented to the stub, so the stub owns them.
 */
#include "http_stub.h"

#include <QTcpSocket>

namespace tovani::testing {

HttpStub::HttpStub() {
    // Port 0 lets the system pick a free port; url reads it back through serverPort.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString HttpStub::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void HttpStub::serve(QTcpSocket* socket) {
    // Read until the end of the request head.
    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n")) return;
    const QList<QByteArray> lines = head.split('\n');
    // The request line "GET /a HTTP/1.1" splits on spaces into "/a" as its second token; value
    // gives an empty path if a token is missing.
    const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("user-agent:")) last_user_agent = line.mid(11).trimmed();

    auto found = routes_.find(path);
    StubReply reply = found == routes_.end() ? StubReply{404, "not found"} : found->second;
    // A silent route writes nothing and leaves the socket open, so the client sees neither a reply
    // nor a close.
    if (reply.silent) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    if (!reply.location.isEmpty()) out += "Location: " + reply.location + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}

}  // namespace tovani::testing
