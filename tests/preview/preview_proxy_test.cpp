// The preview's proxy with plain sockets: it goes only where the request line
// says, judges every address a name leads to (looked up once), refuses this
// computer and the networks beside it with an HTTP answer, and serves no
// program but the one it runs in. Every address here is on loopback: 127.0.0.2
// plays a public web server (marked public through the test seam), 127.0.0.1
// a service on this computer that must see nothing.
#include <functional>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/preview/local_network.h"
#include "editor/preview/own_connection.h"
#include "editor/preview/preview_proxy.h"
#include "editor/preview/proxy_request.h"
#include "editor/preview/proxy_thread.h"

namespace tovani {
namespace {

constexpr int WAIT_MS = 30'000;

const QHostAddress PUBLIC_ADDRESS(QStringLiteral("127.0.0.2"));
const QHostAddress LOCAL_ADDRESS(QStringLiteral("127.0.0.1"));
// Never contacted: this computer's "own" address unless a case says otherwise.
const QHostAddress OWN_ADDRESS(QStringLiteral("198.51.100.7"));

bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, WAIT_MS); }

// A server on one loopback address that records what reaches it and, once a
// request (head and body) is in, sends `answer` and closes; with no answer
// it echoes.
class Server {
public:
    Server(const QHostAddress& address, quint16 port = 0, QByteArray answer = {}) : answer_(std::move(answer)) {
        server_.setProxy(QNetworkProxy::NoProxy);
        server_.listen(address, port);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray bytes = socket->readAll();
                    received_ += bytes;
                    if (answer_.isEmpty()) socket->write(bytes);
                    else if (request_complete() && !answered_) {
                        answered_ = true;
                        socket->write(answer_);
                        socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    const QByteArray& received() const { return received_; }

private:
    bool request_complete() const {
        const qsizetype end = received_.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = received_.left(end).toLower();
        const qsizetype length_at = head.indexOf("\r\ncontent-length:");
        const qsizetype length = length_at < 0 ? 0 : head.mid(length_at + 17).split('\r').first().trimmed().toLongLong();
        return received_.size() >= end + 4 + length;
    }

    QTcpServer server_;
    QByteArray answer_;
    QByteArray received_;
    int connections_ = 0;
    bool answered_ = false;
};

// A client of the proxy: sends bytes, collects what comes back.
class Client {
public:
    explicit Client(quint16 proxy_port) {
        socket_.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        socket_.connectToHost(LOCAL_ADDRESS, proxy_port);
    }
    void send(const QByteArray& bytes) { socket_.write(bytes); }
    bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool wait_for(const QByteArray& text) { return wait_until([&] { return received_.contains(text); }); }
    bool wait_closed() { return wait_until([&] { return closed(); }); }
    const QByteArray& received() const { return received_; }
    int status() const { return received_.startsWith("HTTP/1.1 ") ? received_.mid(9, 3).toInt() : 0; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

class PreviewProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(public_server_.listening());
        // The local service on the same port as the public server: a name
        // that leads here with the public server's port finds it.
        local_ = std::make_unique<Server>(LOCAL_ADDRESS, public_server_.port());
        if (!local_->listening()) local_ = std::make_unique<Server>(LOCAL_ADDRESS);
        ASSERT_TRUE(local_->listening());
        start_proxy();
    }

    void start_proxy() {
        PreviewProxy::Options options;
        options.resolve = [this](const QString& host, QObject* context, PreviewProxy::Addresses done) {
            ++lookups_[host];
            const auto found = names_.find(host);
            if (found == names_.end()) {
                // Number forms and "localhost" as the system reads them.
                PreviewProxy::resolve_with_system(host, context, std::move(done));
                return;
            }
            done(found->second(lookups_[host]));
        };
        options.rule = DestinationRule([this] { return own_; });
        options.rule.treat_as_public(treated_as_public_);
        proxy_ = std::make_unique<PreviewProxy>(std::move(options));
        ASSERT_TRUE(proxy_->listen());
    }

    void name(const QString& host, QList<QHostAddress> addresses) {
        names_[host] = [addresses](int) { return addresses; };
    }

    QByteArray at(const char* host, quint16 port) const { return QByteArray(host) + ':' + QByteArray::number(port); }
    QByteArray get(const QByteArray& authority, const QByteArray& extra = {}) const {
        return "GET http://" + authority + "/picture.png HTTP/1.1\r\nHost: " + authority + "\r\n" + extra + "\r\n";
    }
    QByteArray tunnel(const QByteArray& authority) const {
        return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
    }

    Server public_server_{PUBLIC_ADDRESS, 0, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok"};
    std::unique_ptr<Server> local_;
    std::map<QString, std::function<QList<QHostAddress>(int)>> names_;
    std::map<QString, int> lookups_;
    QList<QHostAddress> own_{OWN_ADDRESS};
    QList<QHostAddress> treated_as_public_{PUBLIC_ADDRESS};
    std::unique_ptr<PreviewProxy> proxy_;
};

TEST_F(PreviewProxyTest, APlainRequestGoesToItsServerAsAnOriginRequestWithoutTheProxysHeaders) {
    name(QStringLiteral("public.test"), {PUBLIC_ADDRESS});
    const QByteArray authority = at("public.test", public_server_.port());
    Client client(proxy_->port());
    // A Host header that names this computer decides nothing.
    client.send(get(authority, "Host: " + at("127.0.0.1", local_->port()) + "\r\nProxy-Connection: keep-alive\r\n"
                               "Proxy-Authorization: Basic c2VjcmV0\r\nAccept: image/*\r\n"));
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.status(), 200);
    EXPECT_TRUE(client.received().endsWith("\r\nConnection: close\r\n\r\nok")) << client.received().toStdString();
    EXPECT_FALSE(client.received().contains("keep-alive"));

    const QByteArray& head = public_server_.received();
    EXPECT_TRUE(head.startsWith("GET /picture.png HTTP/1.1\r\nHost: " + authority + "\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nAccept: image/*\r\n"));
    EXPECT_TRUE(head.endsWith("\r\nConnection: close\r\n\r\n"));
    for (const char* gone : {"Proxy-Authorization", "Proxy-Connection", "127.0.0.1"})
        EXPECT_FALSE(head.contains(gone)) << gone;
    EXPECT_EQ(local_->connections(), 0);
    EXPECT_EQ(lookups_[QStringLiteral("public.test")], 1);
}

TEST_F(PreviewProxyTest, ATunnelPassesBytesBothWaysAndHoldsALargeTransfer) {
    Server echo(PUBLIC_ADDRESS);
    ASSERT_TRUE(echo.listening());
    name(QStringLiteral("echo.test"), {PUBLIC_ADDRESS});
    Client client(proxy_->port());
    client.send(tunnel(at("echo.test", echo.port())));
    ASSERT_TRUE(client.wait_for("\r\n\r\n"));
    EXPECT_EQ(client.received(), "HTTP/1.1 200 Connection established\r\n\r\n");

    // Several megabytes: the proxy holds back while the other side reads.
    QByteArray payload(6 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = char(i * 7 + i / 1024);
    client.send(payload);
    ASSERT_TRUE(wait_until([&] { return client.received().size() >= 39 + payload.size(); }));
    EXPECT_TRUE(client.received().mid(39) == payload);
    EXPECT_EQ(local_->connections(), 0);
}

TEST_F(PreviewProxyTest, ARefusedConnectionTriesTheNameNextAddress) {
    // 127.0.0.4: public for this test, and nothing listens there.
    const QHostAddress silent(QStringLiteral("127.0.0.4"));
    treated_as_public_.append(silent);
    start_proxy();
    name(QStringLiteral("two.test"), {silent, PUBLIC_ADDRESS});
    Client client(proxy_->port());
    client.send(get(at("two.test", public_server_.port())));
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.status(), 200);
    EXPECT_EQ(public_server_.connections(), 1);
}

// Every way to this computer or the networks beside it: the answer, and
// nothing reaches the local service (nor the public server).
TEST_F(PreviewProxyTest, RefusesEveryWayToThisComputer) {
    const quint16 port = local_->port();
    name(QStringLiteral("here.test"), {LOCAL_ADDRESS});
    name(QStringLiteral("here.test."), {LOCAL_ADDRESS});
    name(QStringLiteral("both.test"), {PUBLIC_ADDRESS, LOCAL_ADDRESS});
    name(QStringLiteral("mapped.test"), {QHostAddress(QStringLiteral("::ffff:127.0.0.1"))});
    name(QStringLiteral("lan.test"), {QHostAddress(QStringLiteral("192.168.1.1"))});
    name(QStringLiteral("own.test"), {OWN_ADDRESS});
    // As resolvers that serve "localhost" themselves answer it.
    name(QStringLiteral("localhost."), {LOCAL_ADDRESS, QHostAddress::LocalHostIPv6});
    const QByteArray proxy_itself = at("127.0.0.1", proxy_->port());
    struct Case {
        QByteArray request;
        int status;
    };
    const Case cases[] = {
        {get(at("here.test", port)), 403},
        {get(at("HERE.test", port)), 403},
        {get(at("here.test.", port)), 403},
        {tunnel(at("here.test", port)), 403},
        {get(at("both.test", port)), 403},
        {tunnel(at("both.test", port)), 403},
        {get(at("mapped.test", port)), 403},
        {get(at("lan.test", port)), 403},
        {get(at("own.test", port)), 403},
        {tunnel(at("198.51.100.7", port)), 403},
        // Addresses written out, in every form a resolver reads.
        {get(at("127.0.0.1", port)), 403},
        {get(at("2130706433", port)), 403},
        {get(at("0x7f.1", port)), 403},
        {get(at("0177.0.0.1", port)), 403},
        {get(at("127.1", port)), 403},
        {get(at("localhost", port)), 403},
        {get(at("localhost.", port)), 403},
        {get(at("0.0.0.0", port)), 403},
        {get(at("[::1]", port)), 403},
        {get(at("[::]", port)), 403},
        {get(at("[::ffff:127.0.0.1]", port)), 403},
        {get(at("[::ffff:7f00:1]", port)), 403},
        {get(at("[64:ff9b::7f00:1]", port)), 403},
        {get(at("[2002:7f00:1::1]", port)), 403},
        {tunnel(at("[::1]", port)), 403},
        {tunnel(at("127.0.0.1", port)), 403},
        // The proxy itself, as a proxy behind the proxy.
        {get(proxy_itself), 403},
        {tunnel(proxy_itself), 403},
        // A web server's request, a user name, other schemes, escapes, a folded line.
        {"GET /picture.png HTTP/1.1\r\nHost: " + at("127.0.0.1", port) + "\r\n\r\n", 400},
        {"GET http://" + at("public.test", public_server_.port()).replace(":", "@127.0.0.1:") + "/ HTTP/1.1\r\n\r\n",
         400},
        {"GET https://" + at("here.test", port) + "/ HTTP/1.1\r\n\r\n", 400},
        {"GET ws://" + at("here.test", port) + "/ HTTP/1.1\r\n\r\n", 400},
        {get(at("%31%32%37.0.0.1", port)), 400},
        {get(at("here.test", port), "X-Long: a\r\n folded\r\n"), 400},
        {"GET http://" + at("here.test", port) + "/ HTTP/1.1\nAccept: */*\n\n", 400},
        {tunnel("here.test"), 400},
    };
    for (const Case& c : cases) {
        Client client(proxy_->port());
        client.send(c.request);
        ASSERT_TRUE(client.wait_closed()) << c.request.toStdString();
        EXPECT_EQ(client.status(), c.status) << c.request.toStdString() << "\n" << client.received().toStdString();
    }
    EXPECT_EQ(local_->connections(), 0);
    EXPECT_EQ(public_server_.connections(), 0);
}

TEST_F(PreviewProxyTest, ThisComputersOwnAddressIsRefusedEvenWhenPublic) {
    // A public address of this computer, played by 127.0.0.3.
    const QHostAddress own(QStringLiteral("127.0.0.3"));
    Server listener(own);
    ASSERT_TRUE(listener.listening());
    own_ = {own};
    treated_as_public_.append(own);
    start_proxy();
    name(QStringLiteral("mine.test"), {own});
    for (const QByteArray& request : {get(at("127.0.0.3", listener.port())), get(at("mine.test", listener.port())),
                                      get(at("[::ffff:127.0.0.3]", listener.port())),
                                      tunnel(at("127.0.0.3", listener.port()))}) {
        Client client(proxy_->port());
        client.send(request);
        ASSERT_TRUE(client.wait_closed());
        EXPECT_EQ(client.status(), 403) << request.toStdString();
    }
    EXPECT_EQ(listener.connections(), 0);
}

TEST_F(PreviewProxyTest, ANameIsLookedUpOncePerRequestAndTheJudgedAddressIsTheOneReached) {
    // A name whose answer turns from the public server to this computer:
    // the request judged on the first answer goes there, the next is refused.
    names_[QStringLiteral("turns.test")] = [](int call) {
        return call == 1 ? QList<QHostAddress>{PUBLIC_ADDRESS} : QList<QHostAddress>{LOCAL_ADDRESS};
    };
    const QByteArray authority = at("turns.test", public_server_.port());
    Client first(proxy_->port());
    first.send(get(authority));
    ASSERT_TRUE(first.wait_closed());
    EXPECT_EQ(first.status(), 200);
    EXPECT_EQ(lookups_[QStringLiteral("turns.test")], 1);

    Client second(proxy_->port());
    second.send(get(authority));
    ASSERT_TRUE(second.wait_closed());
    EXPECT_EQ(second.status(), 403);
    EXPECT_EQ(lookups_[QStringLiteral("turns.test")], 2);
    EXPECT_EQ(local_->connections(), 0);
}

TEST_F(PreviewProxyTest, ARequestInsideATunnelStaysWithTheTunnelsServer) {
    Server echo(PUBLIC_ADDRESS);
    ASSERT_TRUE(echo.listening());
    name(QStringLiteral("echo.test"), {PUBLIC_ADDRESS});
    name(QStringLiteral("here.test"), {LOCAL_ADDRESS});
    Client client(proxy_->port());
    client.send(tunnel(at("echo.test", echo.port())));
    ASSERT_TRUE(client.wait_for("established\r\n\r\n"));
    const QByteArray inside = get(at("here.test", local_->port())) + get(at("127.0.0.1", local_->port()));
    client.send(inside);
    ASSERT_TRUE(wait_until([&] { return echo.received() == inside; }));
    EXPECT_EQ(local_->connections(), 0);
    EXPECT_EQ(lookups_.count(QStringLiteral("here.test")), 0u);
}

// Another program on this computer finds no open way to the web here.
TEST_F(PreviewProxyTest, ServesNoOtherProgram) {
    name(QStringLiteral("public.test"), {PUBLIC_ADDRESS});
    const QByteArray request = get(at("public.test", public_server_.port()));
    QProcess other;
    other.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import socket, sys\n"
                                "s = socket.create_connection(('127.0.0.1', %1))\n"
                                "s.sendall(sys.argv[1].encode())\n"
                                "answer = b''\n"
                                "while chunk := s.recv(4096): answer += chunk\n"
                                "sys.stdout.buffer.write(answer)\n")
                     .arg(proxy_->port()),
                 QString::fromLatin1(request)});
    // The proxy answers on this thread: wait with the event loop running.
    ASSERT_TRUE(wait_until([&] { return other.state() == QProcess::NotRunning; }));
    const QByteArray answer = other.readAllStandardOutput();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 403 ")) << answer.toStdString();
    EXPECT_EQ(public_server_.connections(), 0);
    EXPECT_TRUE(lookups_.empty());

    // The same request from this program goes through.
    Client client(proxy_->port());
    client.send(request);
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.status(), 200);
}

// Both ways to find the other end of a connection name this program's own
// socket, and nothing for a connection that is not there.
TEST(OwnConnection, BothLookupsFindThisProgramsSocket) {
    QTcpServer server;
    server.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(server.listen(LOCAL_ADDRESS));
    QTcpSocket client;
    client.setProxy(QNetworkProxy::NoProxy);
    client.connectToHost(LOCAL_ADDRESS, server.serverPort());
    ASSERT_TRUE(wait_until([&] { return server.hasPendingConnections(); }));
    QTcpSocket* accepted = server.nextPendingConnection();
    EXPECT_TRUE(opened_by_this_process(*accepted));
    for (SocketLookup how : {SocketLookup::Diagnostics, SocketLookup::Table}) {
        const std::optional<quint64> inode = loopback_socket_inode(client.localPort(), server.serverPort(), how);
        ASSERT_TRUE(inode.has_value());
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(client.socketDescriptor())),
                  QStringLiteral("/proc/self/fd/socket:[%1]").arg(*inode));
        EXPECT_FALSE(loopback_socket_inode(client.localPort(), server.serverPort() + 1, how).has_value());
    }
}

TEST_F(PreviewProxyTest, AnAnswerPassesWholeAndTheProxyHeadsAreRewrittenOnlyForTheEngine) {
    // An interim answer, then the real one with its connection headers.
    Server server(PUBLIC_ADDRESS, 0,
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/\r\n"
                  "Connection: keep-alive, X-Hop\r\nX-Hop: 1\r\nKeep-Alive: timeout=5\r\nContent-Length: 3\r\n\r\nabc");
    ASSERT_TRUE(server.listening());
    name(QStringLiteral("public.test"), {PUBLIC_ADDRESS});
    Client client(proxy_->port());
    client.send(get(at("public.test", server.port()), "Content-Length: 4\r\n") + "body");
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.received(), "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/\r\n"
                                 "Content-Length: 3\r\nConnection: close\r\n\r\nabc");
    EXPECT_TRUE(server.received().endsWith("\r\n\r\nbody"));
}

// This computer's real addresses, read from its interfaces, with the real
// rule. Runs inside a network namespace of its own (in_network_namespace.sh),
// where an interface carries TOVANI_TEST_OWN_ADDRESS: a public address that
// only the interface makes this computer's own.
TEST(ThisComputersAddresses, AnInterfacesPublicAddressIsRefused) {
    const QByteArray own_text = qgetenv("TOVANI_TEST_OWN_ADDRESS");
    if (own_text.isEmpty()) GTEST_SKIP() << "runs in a network namespace of its own";
    const QHostAddress own(QString::fromLatin1(own_text));
    ASSERT_TRUE(is_public_address(own));
    EXPECT_TRUE(DestinationRule::this_computers_addresses().contains(own));

    Server listener(own);
    ASSERT_TRUE(listener.listening());
    PreviewProxy::Options options;
    options.resolve = [own](const QString& host, QObject* context, PreviewProxy::Addresses done) {
        if (host == QLatin1String("own.test")) done({own});
        else PreviewProxy::resolve_with_system(host, context, std::move(done));
    };
    PreviewProxy proxy(std::move(options));
    ASSERT_TRUE(proxy.listen());
    const QByteArray port = QByteArray::number(listener.port());
    for (const QByteArray& target : {"http://" + own_text + ':' + port + "/", "http://own.test:" + port + "/",
                                     "http://[::ffff:" + own_text + "]:" + port + "/"}) {
        Client client(proxy.port());
        client.send("GET " + target + " HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(client.wait_closed());
        EXPECT_EQ(client.status(), 403) << target.toStdString();
    }
    Client client(proxy.port());
    client.send("CONNECT " + own_text + ':' + port + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.status(), 403);
    EXPECT_EQ(listener.connections(), 0);
}

// The proxy on its own thread, as the preview runs it.
TEST(ProxyThread, ServesFromItsOwnThreadAndEndsCleanly) {
    Server server(PUBLIC_ADDRESS, 0, "HTTP/1.1 204 No Content\r\n\r\n");
    ASSERT_TRUE(server.listening());
    PreviewProxy::Options options;
    options.resolve = [](const QString&, QObject*, PreviewProxy::Addresses done) { done({PUBLIC_ADDRESS}); };
    options.rule = DestinationRule([] { return QList<QHostAddress>(); });
    options.rule.treat_as_public({PUBLIC_ADDRESS});
    auto thread = std::make_unique<ProxyThread>(std::move(options));
    ASSERT_TRUE(thread->listening());
    Client client(thread->port());
    client.send("GET http://public.test:" + QByteArray::number(server.port()) + "/ HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(client.wait_closed());
    EXPECT_EQ(client.status(), 204);

    // Ends with a connection still open.
    Client idle(thread->port());
    ASSERT_TRUE(wait_until([&] { return idle.connected(); }));
    thread.reset();
    EXPECT_TRUE(idle.wait_closed());
}

}  // namespace
}  // namespace tovani

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
