// The real stall_notice program on a private X server: its window is fixed at
// 500 x 340 and a close request from the window system ends the program with
// status 0.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

// Xlib last: its macros (Bool, Status, ...) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Generous: a busy machine starts programs slowly, and the waits end as soon
// as what they wait for has come.
constexpr int WAIT_MS = 60000;

// A private Xvfb on a free display, reported through -displayfd.
class PrivateXServer {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(WAIT_MS))
            return false;
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(WAIT_MS))
            out += server_.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        name_ = QStringLiteral(":%1").arg(number);
        return true;
    }
    ~PrivateXServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// The first top-level window titled `title`, once it is there.
Window find_window(Display* display, const char* title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WAIT_MS) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            Window found = 0;
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (std::string(name) == title)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
            if (found)
                return found;
        }
        QThread::msleep(100);
    }
    return 0;
}

TEST(NoticeProcess, FixedWindowAndCloseRequestEndsWithStatusZero) {
    PrivateXServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server for this test (Xvfb missing)";

    QProcess notice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    notice.setProcessEnvironment(env);
    notice.setProcessChannelMode(QProcess::ForwardedChannels);
    notice.start(QStringLiteral(STALL_NOTICE));
    ASSERT_TRUE(notice.waitForStarted(WAIT_MS));

    Display* display = XOpenDisplay(server.name().toLatin1().constData());
    ASSERT_NE(display, nullptr);
    const Window window = find_window(display, "Tovani");
    ASSERT_NE(window, 0u) << "no window titled Tovani";

    // Mapped at its fixed size, and the size hints forbid resizing.
    QElapsedTimer clock;
    clock.start();
    XWindowAttributes attributes{};
    do {
        XGetWindowAttributes(display, window, &attributes);
    } while (attributes.map_state != IsViewable && clock.elapsed() < WAIT_MS && (QThread::msleep(50), true));
    EXPECT_EQ(attributes.width, 500);
    EXPECT_EQ(attributes.height, 340);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.min_width, 500);
    EXPECT_EQ(hints.max_width, 500);
    EXPECT_EQ(hints.min_height, 340);
    EXPECT_EQ(hints.max_height, 340);

    // What a window manager sends when the user clicks the close control.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const bool ended = notice.waitForFinished(WAIT_MS);
    XCloseDisplay(display);
    if (!ended) {
        notice.kill();
        notice.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the notice did not end on the close request";
    EXPECT_EQ(notice.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(notice.exitCode(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
