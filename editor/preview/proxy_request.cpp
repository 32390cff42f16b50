/*
 * Parses the request head the web engine sends to the proxy into a ProxyRequest, builds the head
 * that goes on to the server, rewrites the server's answer head, and composes the proxy's own
 * answers. read_proxy_request checks each CRLF line, reads the request line through read_target
 * and read_authority, and then collects the header lines. upstream_head and rewrite_response_head
 * both drop the headers that a Connection header names, which connection_options collects, and
 * both end with "Connection: close". The helpers share no state.
 */
#include "editor/preview/proxy_request.h"

#include <QHostAddress>

namespace tovani {
namespace {

// Only hosts without brackets are measured against this; a bracketed IPv6 host is checked by
// QHostAddress instead.
constexpr int MAX_HOST_LENGTH = 253;

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Besides letters and digits, these are the only characters allowed in a method or a header
    // name.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool is_token(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!is_token_char(c)) return false;
    return true;
}

// Hosts without brackets may hold only these characters, so "user@host" fails at '@', and that is
// how an address with a user name is refused.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// A header value: visible characters, blanks and tabs.
bool is_field_value(QByteArrayView value) {
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes other than tab are refused, and so is DEL; bytes from 0x80 up pass
        // unchanged.
        if ((u < 0x20 && c != '\t') || u == 0x7f) return false;
    }
    return true;
}

std::optional<quint16> read_port(QByteArrayView digits) {
    // At most five digits keeps the int from overflowing; "65536" passes this length check but
    // fails the range check below, "080" reads as 80, and "0" is refused.
    if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return quint16(port);
}

// "host", "host:port", "[v6]" or "[v6]:port"; no user name, no escapes.
bool read_authority(QByteArrayView authority, bool port_required, quint16 default_port, ProxyRequest& request) {
    QByteArrayView host;
    QByteArrayView rest;
    if (authority.startsWith('[')) {
        const qsizetype end = authority.indexOf(']');
        if (end < 0) return false;
        host = authority.sliced(1, end - 1);
        rest = authority.sliced(end + 1);
        QHostAddress address;
        if (!address.setAddress(QString::fromLatin1(host)) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else {
        const qsizetype colon = authority.indexOf(':');
        host = colon < 0 ? authority : authority.first(colon);
        rest = colon < 0 ? QByteArrayView() : authority.sliced(colon);
        if (host.isEmpty() || host.size() > MAX_HOST_LENGTH) return false;
        for (char c : host)
            if (!is_name_char(c)) return false;
    }
    if (rest.isEmpty()) {
        // CONNECT requires a port, while a plain request falls back to the default it was given.
        if (port_required) return false;
        request.port = default_port;
    } else {
        if (!rest.startsWith(':')) return false;
        const std::optional<quint16> port = read_port(rest.sliced(1));
        if (!port) return false;
        request.port = *port;
    }
    request.host = QString::fromLatin1(host).toLower();
    return true;
}

bool read_target(QByteArrayView target, ProxyRequest& request) {
    // A tunnel's target is the bare authority, such as "example.com:443", with no default port.
    if (request.tunnel) return read_authority(target, true, 0, request);
    // Only the absolute form of plain http: the proxy is no web server.
    constexpr QByteArrayView scheme = "http://";
    if (target.size() < scheme.size() || QByteArrayView(target.first(scheme.size())).compare(scheme, Qt::CaseInsensitive) != 0)
        return false;
    target = target.sliced(scheme.size());
    qsizetype end = 0;
    while (end < target.size() && target[end] != '/' && target[end] != '?' && target[end] != '#') ++end;
    if (!read_authority(target.first(end), false, 80, request)) return false;
    QByteArrayView path = target.sliced(end);
    if (path.contains('#')) return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    request.path = path.startsWith('/') ? path.toByteArray() : "/" + path.toByteArray();
    return true;
}

// "Connection: Keep-Alive, X-Foo" yields "keep-alive" and "x-foo"; callers then drop the headers
// with those names.
QList<QByteArray> connection_options(const HeaderList& headers) {
    QList<QByteArray> options;
    for (const auto& [name, value] : headers)
        if (name.compare("connection", Qt::CaseInsensitive) == 0)
            for (const QByteArray& option : value.split(','))
                options.append(option.trimmed().toLower());
    return options;
}

bool is_named(const QByteArray& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name.compare(candidate, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray host_for_header(const ProxyRequest& request) {
    QByteArray host = request.host.toLatin1();
    // Names never contain ':', so a colon marks an IPv6 address, which gets its brackets back;
    // host "::1" on port 8080 becomes "[::1]:8080".
    if (host.contains(':')) host = '[' + host + ']';
    if (request.port != 80) host += ':' + QByteArray::number(request.port);
    return host;
}

}  // namespace

std::optional<ProxyRequest> read_proxy_request(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    ProxyRequest request;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line = lines[i];
        // Every line ends in CRLF; a lone CR or LF is refused.
        const bool last = i == lines.size() - 1;
        if (last) {
            if (!line.isEmpty()) return std::nullopt;
            break;
        }
        if (!line.endsWith('\r')) return std::nullopt;
        line.chop(1);
        if (line.contains('\r') || line.contains('\0')) return std::nullopt;
        if (i == 0) {
            const qsizetype first = line.indexOf(' ');
            const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
            // The line must hold exactly two single spaces, with a method and a target that are
            // not empty; "GET  / HTTP/1.1" gives first 3 and second 4, so it is refused.
            if (first <= 0 || second <= first + 1 || line.indexOf(' ', second + 1) >= 0) return std::nullopt;
            const QByteArrayView method = line.first(first);
            const QByteArrayView target = line.sliced(first + 1, second - first - 1);
            const QByteArrayView version = line.sliced(second + 1);
            if (!is_token(method) || (version != "HTTP/1.1" && version != "HTTP/1.0")) return std::nullopt;
            request.method = method.toByteArray();
            request.tunnel = method == "CONNECT";
            if (!read_target(target, request)) return std::nullopt;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A header name is not trimmed, so "Host : x" fails the token test; so does a folded line
        // that starts with a blank.
        if (colon <= 0 || !is_token(line.first(colon))) return std::nullopt;  // also a folded line
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (!is_field_value(value)) return std::nullopt;
        request.headers.append({line.first(colon).toByteArray(), value.toByteArray()});
    }
    // An empty head splits into one empty piece; the loop stops at once, so no method is set.
    if (request.method.isEmpty()) return std::nullopt;
    return request;
}

QByteArray upstream_head(const ProxyRequest& request) {
    const QList<QByteArray> options = connection_options(request.headers);
    // The request line always says HTTP/1.1, and Host comes from the request line; the client's
    // own Host header is skipped below.
    QByteArray head = request.method + ' ' + request.path + " HTTP/1.1\r\nHost: " + host_for_header(request) + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (is_named(name, {"Host", "Proxy-Authorization", "Proxy-Connection", "Connection", "Keep-Alive", "Upgrade"}) ||
            options.contains(name.toLower()))
            continue;
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head;
}

std::optional<ResponseHead> rewrite_response_head(const QByteArray& head) {
    // Servers are less careful than the web engine: lines may end in a bare LF.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return std::nullopt;

    const QByteArray& status_line = lines.first();
    // For "HTTP/1.1 200 OK", index 8 is the space and mid(9, 3) is "200"; a length of at least 12
    // guarantees those three characters exist.
    if (!status_line.startsWith("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ') return std::nullopt;
    bool ok = false;
    const int status = status_line.mid(9, 3).toInt(&ok);
    if (!ok || status < 100 || status > 999) return std::nullopt;
    // An interim answer is returned as the original bytes, bare LFs included.
    if (status < 200) return ResponseHead{head, status};

    HeaderList headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) headers.append({lines[i].first(colon), lines[i].mid(colon + 1).trimmed()});
    }
    const QList<QByteArray> options = connection_options(headers);
    QByteArray rewritten = status_line + "\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Names are trimmed here, so "Connection :" is still dropped.
        const QByteArray name = colon > 0 ? lines[i].first(colon).trimmed() : QByteArray();
        if (is_named(name, {"Connection", "Proxy-Connection", "Keep-Alive"}) || options.contains(name.toLower()))
            continue;
        rewritten += lines[i] + "\r\n";
    }
    rewritten += "Connection: close\r\n\r\n";
    return ResponseHead{rewritten, status};
}

QByteArray proxy_answer(int status, const QByteArray& reason, const QString& text) {
    const QByteArray body = text.toUtf8();
    // Content-Length counts UTF-8 bytes: the text "错" gives 3.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace tovani
