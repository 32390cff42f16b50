// What the preview's proxy adds to the load of a public picture, measured in
// the page (performance.now() from asking for the picture to its onload) with
// the real web engine. A local web server plays the public one: 127.0.0.2 is
// reached through the proxy (marked public), 127.0.0.3 straight (left out of
// the proxy for this benchmark only). The loads alternate, each with an
// address of its own, so no cache serves them.
//
//   proxy_bench [LOADS]            (offscreen; TOVANI_BENCH_BUSY=1 keeps a core busy)
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "bench/support/busy_core.h"
#include "editor/preview/engine_switches.h"
#include "editor/preview/proxy_thread.h"

namespace tovani {
namespace {

const QHostAddress THROUGH_PROXY(QStringLiteral("127.0.0.2"));
const QHostAddress STRAIGHT(QStringLiteral("127.0.0.3"));

// A web server with keep-alive, as public ones are, on a thread of its own.
class PictureServer : public QObject {
public:
    explicit PictureServer(quint16 port_wanted = 0) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer(&picture_);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        for (const QHostAddress& address : {THROUGH_PROXY, STRAIGHT}) {
            auto* server = new QTcpServer(this);
            server->setProxy(QNetworkProxy::NoProxy);
            server->listen(address, port_wanted);
            port_wanted = server->serverPort();
            connect(server, &QTcpServer::newConnection, this, [this, server] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        }
        port_ = port_wanted;
    }
    quint16 port() const { return port_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray bytes = socket->property("pending").toByteArray() + socket->readAll();
        qsizetype end;
        while ((end = bytes.indexOf("\r\n\r\n")) >= 0) {
            bytes.remove(0, end + 4);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: no-store\r\nContent-Length: " +
                          QByteArray::number(picture_.size()) + "\r\n\r\n" + picture_);
        }
        socket->setProperty("pending", bytes);
    }

    QByteArray picture_;
    quint16 port_ = 0;
};

void run_loop_until(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(1);
    loop.exec();
}

// One picture's load in the page, in milliseconds; negative when it failed.
double load_ms(QWebEnginePage& page, const QString& url) {
    bool answered = false;
    double ms = -1;
    page.runJavaScript(QStringLiteral("window.result = null; (() => { const t0 = performance.now(); const i = new Image();"
                                      "i.onload = () => window.result = performance.now() - t0;"
                                      "i.onerror = () => window.result = -1; i.src = '%1'; })(); 0")
                           .arg(url));
    while (!answered) {
        bool asked = false;
        page.runJavaScript(QStringLiteral("window.result"), [&](const QVariant& value) {
            asked = true;
            if (!value.isNull()) {
                answered = true;
                ms = value.toDouble();
            }
        });
        run_loop_until([&] { return asked; });
    }
    return ms;
}

struct Figures {
    double median;
    double p90;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

}  // namespace
}  // namespace tovani

int main(int argc, char** argv) {
    using namespace tovani;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    const int loads = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    bench::BusyCore busy;

    // The server answers on a thread of its own, as a server elsewhere would.
    QThread server_thread;
    QObject home;
    home.moveToThread(&server_thread);
    server_thread.start();
    PictureServer* server = nullptr;
    QMetaObject::invokeMethod(&home, [&server] { server = new PictureServer; }, Qt::BlockingQueuedConnection);

    PreviewProxy::Options options;
    options.rule.treat_as_public({THROUGH_PROXY});
    ProxyThread proxy(std::move(options));
    if (!proxy.listening() || server->port() == 0) {
        std::fprintf(stderr, "no proxy or no server\n");
        return 1;
    }
    // The preview's own switches, and 127.0.0.3 left out of the proxy.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            switches_with_preview_proxy(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu", proxy.port()) +
                " --proxy-bypass-list=<-loopback>;127.0.0.3");

    QWebEngineProfile profile;
    profile.setHttpCacheType(QWebEngineProfile::NoCache);
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&] { loaded = true; });
    page.setHtml(QStringLiteral("<html><body></body></html>"), QUrl(QStringLiteral("http://bench.invalid/")));
    run_loop_until([&] { return loaded; });

    const auto url = [&](const QHostAddress& host, int n) {
        return QStringLiteral("http://%1:%2/picture.png?n=%3").arg(host.toString()).arg(server->port()).arg(n);
    };
    std::vector<double> straight;
    std::vector<double> through;
    const int warm_up = 20;
    for (int n = 0; n < loads + warm_up; ++n) {
        const double a = load_ms(page, url(STRAIGHT, n));
        const double b = load_ms(page, url(THROUGH_PROXY, n));
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a picture did not load\n");
            return 1;
        }
        if (n < warm_up) continue;
        straight.push_back(a);
        through.push_back(b);
    }
    const Figures s = figures(straight);
    const Figures t = figures(through);
    std::printf("a public picture (%d loads each%s)\n", loads,
                qEnvironmentVariable("TOVANI_BENCH_BUSY") == QLatin1String("1") ? ", one core busy" : "");
    std::printf("  straight        median %6.2f ms   p90 %6.2f ms\n", s.median, s.p90);
    std::printf("  through proxy   median %6.2f ms   p90 %6.2f ms\n", t.median, t.p90);
    std::printf("  added           median %6.2f ms   p90 %6.2f ms\n", t.median - s.median, t.p90 - s.p90);

    QMetaObject::invokeMethod(&home, [server] { delete server; }, Qt::BlockingQueuedConnection);
    server_thread.quit();
    server_thread.wait();
    return 0;
}
