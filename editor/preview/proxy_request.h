#pragma once
// The HTTP side of the preview's proxy, without sockets: reading what the web
// engine asks the proxy for, and writing what goes on to the web server.
//
// The web engine asks in two ways: a plain http request names its whole
// address ("GET http://host:port/path HTTP/1.1"), everything else (https,
// web sockets) opens a tunnel ("CONNECT host:port HTTP/1.1"). The proxy goes
// where the request line says and nowhere else: a Host header never decides.

#include <optional>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tovani {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct ProxyRequest {
    QByteArray method;
    bool tunnel = false;   // CONNECT
    QString host;          // a lower-case name or an address (IPv6 without brackets)
    quint16 port = 0;
    QByteArray path;       // a plain request's path and query, "/" at least
    HeaderList headers;    // as they came, names and values trimmed
};

// Reads a request head: the request line and header lines, each ended by
// CRLF, without the blank line after them. Nothing for a head the proxy does
// not serve: a bad line, a request for its own path ("GET / HTTP/1.1", as to
// a web server), a scheme other than http, an address with a user name,
// a host that is neither a plain name nor an address, or a port out of range.
std::optional<ProxyRequest> read_proxy_request(const QByteArray& head);

// The head a plain request goes on to its server with: the path alone, a
// Host header naming the request line's host, and without the proxy's own
// headers and the connection's; the server closes the connection after its
// answer. (Web sockets come through tunnels, as the web engine opens them.)
QByteArray upstream_head(const ProxyRequest& request);

// A server's answer head (status line and headers, with the blank line),
// rewritten for the web engine: the proxy closes the connection after it.
// An interim answer (1xx) passes unchanged. Nothing for a head that is no
// answer.
struct ResponseHead {
    QByteArray head;
    int status = 0;
};
std::optional<ResponseHead> rewrite_response_head(const QByteArray& head);

// A complete answer of the proxy's own, which closes the connection.
QByteArray proxy_answer(int status, const QByteArray& reason, const QString& text);

}  // namespace tovani
