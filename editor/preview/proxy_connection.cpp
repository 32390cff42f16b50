#include "editor/preview/proxy_connection.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

#include "editor/preview/own_connection.h"

namespace tovani {
namespace {

// A request's or an answer's head: the web engine's are a few hundred bytes.
constexpr qsizetype MAX_HEAD = 64 * 1024;
// Bytes held for a side that reads slower than the other sends; beyond them
// the proxy stops reading, so the sender waits.
constexpr qint64 HIGH_WATER = 256 * 1024;
// A client that never finishes its head, a name that takes this long, and an
// address that does not answer (the next one is tried).
constexpr int HEAD_DEADLINE_MS = 30'000;
constexpr int LOOKUP_DEADLINE_MS = 30'000;
constexpr int CONNECT_DEADLINE_MS = 10'000;
constexpr int CLOSE_DEADLINE_MS = 10'000;

const QByteArray TUNNEL_OPEN = QByteArrayLiteral("HTTP/1.1 200 Connection established\r\n\r\n");

// Where a head ends (after its blank line), or -1; lines may end in a bare LF.
qsizetype head_end(const QByteArray& bytes) {
    const qsizetype crlf = bytes.indexOf("\r\n\r\n");
    const qsizetype lf = bytes.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf)) return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

}  // namespace

ProxyConnection::ProxyConnection(QTcpSocket* client, const PreviewProxy::Resolver& resolve,
                                 const DestinationRule& rule, QObject* parent)
    : QObject(parent), resolve_(resolve), rule_(rule), client_(client) {
    client_->setParent(this);
    client_->setReadBufferSize(HIGH_WATER);
    connect(client_, &QTcpSocket::readyRead, this, [this] {
        switch (state_) {
        case State::ReadingHead: read_head(); break;
        case State::Passing: pass(client_, server_); break;
        case State::Closing: client_->readAll(); break;  // nothing more is read
        default: break;  // waits in the socket until the server is connected
        }
    });
    connect(client_, &QTcpSocket::bytesWritten, this, [this] {
        if (state_ == State::Passing) from_server();
    });
    connect(client_, &QTcpSocket::disconnected, this, [this] { closed(client_); });
    connect(client_, &QTcpSocket::errorOccurred, this, [this] {
        if (client_->state() == QAbstractSocket::UnconnectedState) closed(client_);
    });

    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        switch (state_) {
        case State::ReadingHead: answer_and_close(408, "Request Timeout", QStringLiteral("请求没有按时发完。")); break;
        case State::LookingUp: answer_and_close(504, "Gateway Timeout", QStringLiteral("查找这个网址的服务器超时了。")); break;
        case State::Connecting: connect_next(); break;
        case State::Closing: client_->abort(); deleteLater(); break;
        case State::Passing: break;
        }
    });
    deadline_.start(HEAD_DEADLINE_MS);
    read_head();
}

void ProxyConnection::read_head() {
    early_ += client_->read(MAX_HEAD + 4 - early_.size());
    // Found with bare line ends too, so that such a head is refused at once.
    const qsizetype end = head_end(early_);
    if (end < 0) {
        if (early_.size() > MAX_HEAD)
            answer_and_close(431, "Request Header Fields Too Large", QStringLiteral("请求太长了。"));
        return;
    }
    const std::optional<ProxyRequest> request = read_proxy_request(early_.left(end).chopped(2));
    early_.remove(0, end);
    // Asked once the head is in, so that the answer reaches the other program.
    if (!opened_by_this_process(*client_)) {
        answer_and_close(403, "Forbidden", QStringLiteral("这个代理只为 Tovani 的预览服务。"));
        return;
    }
    if (!request) {
        answer_and_close(400, "Bad Request", QStringLiteral("预览的网络代理看不懂这个请求。"));
        return;
    }
    start(*request);
}

void ProxyConnection::start(const ProxyRequest& request) {
    request_ = request;
    state_ = State::LookingUp;
    deadline_.start(LOOKUP_DEADLINE_MS);
    QHostAddress written_out;
    if (written_out.setAddress(request_.host)) {
        looked_up({written_out});
        return;
    }
    // Looked up once: the addresses judged are the ones connected to.
    resolve_(request_.host, this, [self = QPointer<ProxyConnection>(this)](const QList<QHostAddress>& addresses) {
        if (self) self->looked_up(addresses);
    });
}

void ProxyConnection::looked_up(const QList<QHostAddress>& addresses) {
    if (state_ != State::LookingUp) return;
    if (addresses.isEmpty()) {
        answer_and_close(502, "Bad Gateway", QStringLiteral("找不到这个网址的服务器。"));
        return;
    }
    // A name with any address inside this computer or the networks beside it
    // is refused whole, whichever address would have been tried first.
    if (!rule_.allows_all(addresses)) {
        answer_and_close(403, "Forbidden", QStringLiteral("预览不能连接这台电脑或局域网里的地址。"));
        return;
    }
    addresses_ = addresses;
    state_ = State::Connecting;
    connect_next();
}

void ProxyConnection::connect_next() {
    if (server_) {
        server_->disconnect(this);
        server_->abort();
        server_->deleteLater();
        server_ = nullptr;
    }
    if (next_address_ >= addresses_.size()) {
        answer_and_close(502, "Bad Gateway", QStringLiteral("连不上这个网址的服务器。"));
        return;
    }
    server_ = new QTcpSocket(this);
    server_->setProxy(QNetworkProxy::NoProxy);  // never back into this proxy
    server_->setReadBufferSize(HIGH_WATER);
    connect(server_, &QTcpSocket::connected, this, &ProxyConnection::server_connected);
    connect(server_, &QTcpSocket::readyRead, this, &ProxyConnection::from_server);
    connect(server_, &QTcpSocket::bytesWritten, this, [this] { pass(client_, server_); });
    connect(server_, &QTcpSocket::disconnected, this, [this] { closed(server_); });
    connect(server_, &QTcpSocket::errorOccurred, this, [this] {
        if (state_ == State::Connecting) connect_next();
        else if (server_->state() == QAbstractSocket::UnconnectedState) closed(server_);
    });
    deadline_.start(CONNECT_DEADLINE_MS);
    server_->connectToHost(addresses_[next_address_++], request_.port);
}

void ProxyConnection::server_connected() {
    deadline_.stop();
    state_ = State::Passing;
    if (request_.tunnel) {
        client_->write(TUNNEL_OPEN);
    } else {
        server_->write(upstream_head(request_));
        reading_answer_head_ = true;
    }
    server_->write(early_);
    early_.clear();
    pass(client_, server_);
}

void ProxyConnection::pass(QTcpSocket* from, QTcpSocket* to) {
    if (state_ != State::Passing) return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < HIGH_WATER) to->write(from->read(HIGH_WATER));
}

void ProxyConnection::from_server() {
    if (state_ != State::Passing) return;
    while (reading_answer_head_) {
        answer_head_ += server_->read(MAX_HEAD + 4 - answer_head_.size());
        const qsizetype end = head_end(answer_head_);
        if (end < 0) {
            if (answer_head_.size() <= MAX_HEAD) return;
            reading_answer_head_ = false;  // no head the proxy knows: passed as it is
            break;
        }
        const std::optional<ResponseHead> answer = rewrite_response_head(answer_head_.left(end));
        client_->write(answer ? answer->head : answer_head_.left(end));
        answer_head_.remove(0, end);
        // An interim answer (100 Continue) comes before the real one.
        reading_answer_head_ = answer && answer->status < 200;
    }
    if (!answer_head_.isEmpty()) {
        client_->write(answer_head_);
        answer_head_.clear();
    }
    pass(server_, client_);
}

void ProxyConnection::answer_and_close(int status, const QByteArray& reason, const QString& text) {
    if (state_ == State::Closing) return;
    state_ = State::Closing;
    if (server_) {
        server_->disconnect(this);
        server_->abort();
    }
    client_->readAll();
    client_->write(proxy_answer(status, reason, text));
    deadline_.start(CLOSE_DEADLINE_MS);
    client_->disconnectFromHost();
    end_when_both_closed();
}

void ProxyConnection::closed(QTcpSocket* which) {
    switch (state_) {
    case State::Passing: {
        // What one side sent before it closed still goes to the other, which
        // is closed once that has been written.
        if (which == server_) {
            from_server();
            reading_answer_head_ = false;
            client_->write(answer_head_);
            answer_head_.clear();
        }
        QTcpSocket* other = which == client_ ? server_ : client_;
        other->write(which->readAll());
        state_ = State::Closing;
        deadline_.start(CLOSE_DEADLINE_MS);
        other->disconnectFromHost();
        end_when_both_closed();
        break;
    }
    case State::Closing:
        end_when_both_closed();
        break;
    default:
        // The client left before the server was reached: nothing to finish.
        if (which == client_) {
            if (server_) {
                server_->disconnect(this);
                server_->abort();
            }
            deleteLater();
        }
        break;
    }
}

void ProxyConnection::end_when_both_closed() {
    const auto gone = [](QTcpSocket* socket) { return !socket || socket->state() == QAbstractSocket::UnconnectedState; };
    if (gone(client_) && gone(server_)) deleteLater();
}

}  // namespace tovani
