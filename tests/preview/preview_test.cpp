// The live preview in the right pane, in a real window with the real web
// engine: started only when "预览" is first shown, showing the generated page
// with its scripts, alerts and links routed through the editor's seams, and
// never stalling the editor when the page's process loops or dies.
//
// Run under xvfb-run with QT_QPA_PLATFORM=xcb and
// QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu (see CMakeLists.txt). Each case
// has a window of its own, whose preview has never been opened.
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "editor/ui/dialogs.h"
#include "editor/views/code_pane.h"
#include "editor/preview/preview_network_seams.h"
#include "editor/preview/preview_view.h"
#include "editor/window/right_pane.h"
#include "ui_support.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

// Generous: a loaded two-core machine starts the engine in seconds, and a
// page of a thousand alerts takes a minute there. Waits end as soon as
// their condition holds.
constexpr int WAIT_MS = 120'000;
// A question to the page that has no answer this long is asked again: a page
// that is replaced may never answer what was asked of the old one.
constexpr int ANSWER_MS = 5'000;

RightPane& pane() { return *win().right_pane(); }
PreviewView& preview() { return *pane().preview(); }

bool engine_mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Runs the event loop until `done` holds or `ms` have passed. A real loop,
// not QTest::qWaitFor: the web engine's browser side runs its tasks in this
// thread's loop, and qWaitFor's short sleeps between passes would slow
// every load by seconds. The answer is the one `done` gave last: asking
// again after it held would ask the page once more, and a page busy
// drawing itself (a huge one on a loaded machine) may then not answer in time.
bool wait_for(const std::function<bool()>& done, int ms = WAIT_MS) {
    bool held = done();
    if (held) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        check.stop();  // `done` may wait itself
        held = done();
        if (held) loop.quit();
        else check.start();
    });
    check.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return held;
}

// The result of `script` in the shown page; "(no answer)" when none came.
QVariant eval(const QString& script) {
    auto result = std::make_shared<std::optional<QVariant>>();
    preview().evaluate(script, [result](const QVariant& value) { *result = value; });
    if (!wait_for([&] { return result->has_value(); })) return QStringLiteral("(no answer)");
    return **result;
}

// Starts `promise` in the page; its outcome shows later in window.outcome.
void start(const QString& promise) {
    eval(QStringLiteral("window.outcome = 'waiting'; (%1).then(v => window.outcome = v, () => window.outcome = "
                        "'refused'); 0")
             .arg(promise));
}

// Waits until `script` gives `expected` in the shown page. One question at a
// time: the next is asked when the last one is answered, or when it has
// waited ANSWER_MS (an answer that comes later still counts).
::testing::AssertionResult shows(const QString& script, const QVariant& expected) {
    auto answers = std::make_shared<std::vector<QVariant>>();
    QElapsedTimer asked;
    const auto ask = [&] {
        asked.start();
        preview().evaluate(script, [answers](const QVariant& value) { answers->push_back(value); });
    };
    QVariant last = QStringLiteral("(no answer)");
    ask();
    const bool held = wait_for([&] {
        if (answers->empty()) {
            if (asked.elapsed() > ANSWER_MS) ask();
            return false;
        }
        last = answers->back();
        answers->clear();
        if (last == expected) return true;
        ask();
        return false;
    });
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << script.toStdString() << " gave " << last.toString().toStdString()
                                         << ", not " << expected.toString().toStdString();
}

QString heading() { return QStringLiteral("document.querySelector('h1') && document.querySelector('h1').textContent"); }

// Clicks the tab "预览" as a user does.
void open_preview() {
    QTabBar* tabs = pane().tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(RightPane::PreviewTab).center());
    ASSERT_EQ(tabs->currentIndex(), int(RightPane::PreviewTab));
    ASSERT_TRUE(wait_for([] { return preview().input_widget() != nullptr; }));
}

// A real mouse click on the centre of the page's element `selector`.
void click(const QString& selector) {
    const QVariant at = eval(QStringLiteral("(() => { const e = document.querySelector('%1'); e.scrollIntoView(); "
                                            "const r = e.getBoundingClientRect(); "
                                            "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                                 .arg(selector));
    const QVariantList xy = at.toList();
    ASSERT_EQ(xy.size(), 2) << selector.toStdString() << ": " << at.toString().toStdString();
    QTest::mouseClick(preview().input_widget(), Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
}

// A new brick of `btype` in the document's storage, out of the page until
// show_tree takes in the tree around it.
BrickId brick(const std::string& btype, std::initializer_list<std::pair<std::string, std::string>> props = {}) {
    auto builder = doc().builder();
    const BrickId made = builder.create(builtin_catalogue(), btype);
    for (const auto& [key, value] : props) builder.set_prop(made, key, value);
    return made;
}

// Appends `child` to `slot` of `parent` (bricks made by brick()) and returns it.
BrickId append(BrickId parent, const std::string& slot, BrickId child) {
    doc().builder().append_child(parent, slot, child);
    return child;
}

// Replaces the page with `root` and regenerates, as opening a project does.
void show_tree(BrickId root) {
    doc().replace_root(doc().detached(root), QStringLiteral("打开工程"));
}

// Each case shows the page it needs; only the recorded boxes start afresh.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { dialogs() = ScriptedDialogs(); }
};

TEST_F(PreviewTest, StartsOnTheCodeTabWithoutTheWebEngine) {
    QTabBar* tabs = pane().tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("代码"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("预览"));
    EXPECT_EQ(tabs->currentIndex(), int(RightPane::CodeTab));
    EXPECT_TRUE(win().code_pane()->isVisible());
    EXPECT_FALSE(preview().isVisible());

    // Pages generated so far are only remembered.
    win().load_demo();
    settle();
    EXPECT_FALSE(preview().engine_started());
    EXPECT_FALSE(engine_mapped());
    EXPECT_EQ(win().code_pane()->text(), pages().page());
}

TEST_F(PreviewTest, ShowsTheSamplePageWithItsScriptsAndAnimation) {
    win().load_demo();
    open_preview();
    EXPECT_TRUE(preview().engine_started());
    EXPECT_TRUE(engine_mapped());
    EXPECT_FALSE(win().code_pane()->isVisible());

    EXPECT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('button').textContent"), QStringLiteral("问好")));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('input').placeholder"), QStringLiteral("输入你的名字")));
    EXPECT_TRUE(shows(QStringLiteral("location.href"), QStringLiteral("tovani-preview://page/")));
    // The heading's own animation runs in the page (on a fresh copy of the
    // heading, so it is still running when asked).
    EXPECT_TRUE(shows(QStringLiteral("(() => { const h = document.querySelector('h1'); const c = h.cloneNode(true); "
                                     "h.replaceWith(c); return c.getAnimations().map(a => a.animationName).join(); })()"),
                      QStringLiteral("fadeInUp")));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('h1').getAnimations().every(a => a.currentTime > 0)"),
                      true));

    // Back to the code: as it was.
    QTabBar* tabs = pane().tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(RightPane::CodeTab).center());
    EXPECT_TRUE(win().code_pane()->isVisible());
    EXPECT_FALSE(preview().isVisible());
    EXPECT_EQ(win().code_pane()->text(), pages().page());
}

TEST_F(PreviewTest, TypingOnTheStageUpdatesThePreviewWithFewLoads) {
    win().load_demo();
    open_preview();
    ASSERT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));

    CardFrame* card = card_titled(QStringLiteral("大标题"));
    ASSERT_NE(card, nullptr);
    auto* entry = qobject_cast<QLineEdit*>(prop_editor(card, QStringLiteral("文字")));
    ASSERT_NE(entry, nullptr);
    int loads = 0;
    const auto counting = QObject::connect(&preview(), &PreviewView::pageLoaded, [&loads] { ++loads; });
    QElapsedTimer typing;
    typing.start();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    // A burst of typing, a key every 20 ms: a few loads, ending on the last text.
    QTest::keyClicks(entry, QStringLiteral("My first page"), {}, 20);
    EXPECT_TRUE(shows(heading(), QStringLiteral("My first page")));
    QObject::disconnect(counting);
    EXPECT_GE(loads, 1);
    // Fourteen changes, but loads begin at least MIN_LOAD_INTERVAL_MS apart
    // (typing takes about 300 ms on a quiet machine, longer on a busy one).
    EXPECT_LE(loads, 1 + typing.elapsed() / PreviewView::MIN_LOAD_INTERVAL_MS) << typing.elapsed() << " ms";

    // The code tab got every change.
    EXPECT_NE(win().code_pane()->text().find("My first page"), std::string::npos);
}

TEST_F(PreviewTest, KeepsTheScrollPositionWhereTheNewPageAllows) {
    open_preview();
    const BrickId root = brick("page");
    std::vector<BrickId> paragraphs;
    for (int i = 0; i < 60; ++i)
        paragraphs.push_back(append(root, "body", brick("p", {{"text", "paragraph " + std::to_string(i)}})));
    show_tree(root);
    ASSERT_TRUE(shows(QStringLiteral("document.querySelectorAll('p').length"), 60));
    ASSERT_TRUE(shows(QStringLiteral("window.scrollTo(0, 500), window.scrollY"), 500));

    doc().set_prop(paragraphs[0], "text", "first paragraph", Document::PropEdit::Choice);
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('p').textContent"), QStringLiteral("first paragraph")));
    EXPECT_TRUE(shows(QStringLiteral("window.scrollY"), 500));

    // A page too short for that: as far down as it goes.
    for (int i = 10; i < 60; ++i) doc().remove(paragraphs[i]);
    EXPECT_TRUE(shows(QStringLiteral("document.querySelectorAll('p').length"), 10));
    EXPECT_TRUE(shows(QStringLiteral("window.scrollY === document.documentElement.scrollHeight - innerHeight"), true));
}

TEST_F(PreviewTest, InputAndButtonWorkAndTheAlertIsTheEditorsBox) {
    win().load_demo();
    open_preview();
    ASSERT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));

    click(QStringLiteral("input"));
    ASSERT_TRUE(shows(QStringLiteral("document.activeElement.tagName"), QStringLiteral("INPUT")));
    QTest::keyClicks(preview().input_widget(), QStringLiteral("Lin"));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('input').value"), QStringLiteral("Lin")));

    click(QStringLiteral("button"));
    ASSERT_TRUE(wait_for([] { return !dialogs().boxes.empty(); }));
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs().boxes[0].text, QStringLiteral("你好呀！"));
    // The click read the input box into the page's variable first.
    EXPECT_TRUE(shows(QStringLiteral("分数"), QStringLiteral("Lin")));
    EXPECT_FALSE(preview().showing_failure());
}

TEST_F(PreviewTest, LinksAndGotoOpenInTheBrowserAndThePreviewStays) {
    open_preview();
    const BrickId root = brick("page");
    // A page that moves on by itself when it opens: the user did not ask.
    append(root, "onload", brick("goto", {{"url", "https://example.com/on-open"}}));
    append(root, "body", brick("a", {{"text", "去看看"}, {"href", "https://example.com/link"}}));
    const BrickId button = brick("button", {{"text", "出发"}});
    append(button, "onclick", brick("goto", {{"url", "https://example.com/goto"}}));
    append(root, "body", button);
    show_tree(root);
    ASSERT_TRUE(shows(QStringLiteral("document.querySelector('a') && document.querySelector('a').textContent"),
                      QStringLiteral("去看看")));

    click(QStringLiteral("a"));
    ASSERT_TRUE(wait_for([] { return dialogs().opened_urls.size() == 1; }));
    click(QStringLiteral("button"));
    ASSERT_TRUE(wait_for([] { return dialogs().opened_urls.size() == 2; }));
    EXPECT_EQ(dialogs().opened_urls,
              std::vector<QUrl>({QUrl(QStringLiteral("https://example.com/link")),
                                 QUrl(QStringLiteral("https://example.com/goto"))}));

    EXPECT_TRUE(shows(QStringLiteral("location.href"), QStringLiteral("tovani-preview://page/")));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelector('button').textContent"), QStringLiteral("出发")));
    EXPECT_TRUE(dialogs().boxes.empty());
}

// Counts the connections that reach it, on every address of this computer.
class ListeningServer {
public:
    ListeningServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                socket->deleteLater();
            }
        });
        server_.listen(QHostAddress::Any);
    }
    bool listening() const { return server_.isListening(); }
    int port() const { return server_.serverPort(); }
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    int connections_ = 0;
};

TEST_F(PreviewTest, ReachesNeitherLocalFilesNorThisComputerNorTheLocalNetwork) {
    open_preview();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    ListeningServer server;
    ASSERT_TRUE(server.listening());
    const auto at = [&](const char* host, const char* path) {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(server.port()).arg(QLatin1String(path));
    };

    // Pictures, a video and the page background, as blocks make them.
    const BrickId root = brick("page", {{"bgimage", at("127.0.0.1", "/bg.png").toStdString()}});
    append(root, "body", brick("img", {{"src", at("127.0.0.1", "/a.png").toStdString()}}));
    append(root, "body", brick("img", {{"src", at("localhost", "/b.png").toStdString()}}));
    append(root, "body", brick("img", {{"src", QUrl::fromLocalFile(picture).toString().toStdString()}}));
    append(root, "body", brick("video", {{"src", at("[::1]", "/v.mp4").toStdString()}}));
    show_tree(root);
    ASSERT_TRUE(shows(QStringLiteral("document.querySelectorAll('img').length"), 3));
    EXPECT_TRUE(shows(QStringLiteral("Array.from(document.images, i => i.complete ? i.naturalWidth : -1).join()"),
                      QStringLiteral("0,0,0")));

    // Whatever a script uses: fetch and XMLHttpRequest (also to a local
    // file), a form sent into a frame, a frame, a script, a style sheet, a
    // beacon and a web socket.
    const QString local_text = QUrl::fromLocalFile(secret).toString();
    for (const QString& read : {QStringLiteral("fetch('%1').then(r => r.text())"),
                                QStringLiteral("new Promise((ok, no) => { const x = new XMLHttpRequest(); "
                                               "x.onload = () => ok(x.responseText); x.onerror = no; "
                                               "x.open('GET', '%1'); x.send(); })")}) {
        for (const QString& address : {local_text, at("127.0.0.1", "/read"), at("0.0.0.0", "/read")}) {
            start(read.arg(address));
            EXPECT_TRUE(shows(QStringLiteral("window.outcome"), QStringLiteral("refused")))
                << read.arg(address).toStdString();
        }
    }
    eval(QStringLiteral(
             "fetch('%1', {method: 'POST', mode: 'no-cors', body: 'x'}).catch(() => 0);"
             "const frame = document.createElement('iframe'); frame.name = 'target'; frame.src = '%2';"
             "document.body.append(frame);"
             "const form = document.createElement('form'); form.method = 'POST'; form.action = '%3';"
             "form.target = 'target'; document.body.append(form); form.submit();"
             "const script = document.createElement('script'); script.src = '%4'; document.body.append(script);"
             "const sheet = document.createElement('link'); sheet.rel = 'stylesheet'; sheet.href = '%5';"
             "document.head.append(sheet);"
             "navigator.sendBeacon('%6', 'x');"
             "try { new WebSocket('%7'); } catch (e) {}"
             "0")
             .arg(at("127.0.0.1", "/post"), at("127.0.0.1", "/frame"), at("localhost", "/form"),
                  at("127.0.0.1", "/s.js"), at("127.0.0.1", "/s.css"), at("127.0.0.1", "/beacon"),
                  at("127.0.0.1", "/socket").replace(QStringLiteral("http:"), QStringLiteral("ws:"))));
    // Long enough for every request to have arrived, had one been sent.
    wait_for([] { return false; }, 1500);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(dialogs().opened_urls.empty());
}

// A picture chosen with "选择文件…" is in the page itself: it shows in the
// fenced preview, which loads nothing from this computer.
TEST_F(PreviewTest, APictureFromTheComputerShows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cat.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(file));
    const BrickId root = brick("page");
    append(root, "body", brick("img"));
    show_tree(root);
    open_preview();

    CardFrame* card = card_titled(QStringLiteral("图片"));
    ASSERT_NE(card, nullptr);
    QPushButton* choose = nullptr;
    for (auto* button : prop_editor(card, QStringLiteral("图片地址"))->parentWidget()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("选择文件…")) choose = button;
    ASSERT_NE(choose, nullptr);
    dialogs().open_paths.push_back(file);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_TRUE(shows(QStringLiteral("(() => { const i = document.images[0]; "
                                     "return i.src.startsWith('data:image/png') && i.complete ? i.naturalWidth : -1; })()"),
                      40));
}

TEST_F(PreviewTest, AnAlertLoopOffersSilenceOnTheThirdBoxUntilThePageLoadsAgain) {
    open_preview();
    // 打开页面时 → 重复 1000 × 弹窗, counting the rounds in 次数.
    const auto alert_loop = [] {
        const BrickId root = brick("page");
        const BrickId loop = brick("repeat", {{"times", "1000"}});
        append(loop, "body", brick("add-var", {{"name", "次数"}, {"value", "1"}}));
        append(loop, "body", brick("alert", {{"text", "又来了"}}));
        append(root, "onload", loop);
        append(root, "body", brick("h1", {{"text", "弹窗页"}}));
        return root;
    };
    dialogs().silence_answers = {true};
    show_tree(alert_loop());
    ASSERT_TRUE(shows(QStringLiteral("次数"), 1000));
    ASSERT_EQ(dialogs().boxes.size(), 3u);
    EXPECT_FALSE(dialogs().boxes[0].offered_silence);
    EXPECT_FALSE(dialogs().boxes[1].offered_silence);
    EXPECT_TRUE(dialogs().boxes[2].offered_silence);
    EXPECT_EQ(dialogs().boxes[2].text, QStringLiteral("又来了"));

    // The page loaded again shows its alerts again; declining keeps them coming.
    dialogs().boxes.clear();
    show_tree(alert_loop());
    ASSERT_TRUE(wait_for([] { return dialogs().boxes.size() >= 5; }));
    EXPECT_TRUE(dialogs().boxes[3].offered_silence);
    ASSERT_TRUE(shows(QStringLiteral("次数"), 1000));
    EXPECT_EQ(dialogs().boxes.size(), 1000u);
}

// A page that, as it opens, runs `script` and keeps in window.answers what
// it gives, as JSON (an alert gives null).
void show_asking_page(const QString& script) {
    preview().show_page(QStringLiteral("<!DOCTYPE html><html><body><h1>问答页</h1><script>"
                                       "window.answers = JSON.stringify(%1);</script></body></html>")
                            .arg(script)
                            .toStdString());
}

QStringList described(const std::vector<Box>& boxes) {
    QStringList lines;
    for (const Box& box : boxes)
        lines << QStringLiteral("%1 %2「%3」%4%5")
                     .arg(box.kind, box.title, box.text, box.value, box.offered_silence ? QStringLiteral(" +不再显示") : QString());
    return lines;
}

// confirm() and prompt() come up as the editor's boxes through the alerts'
// gate: one run with the alerts, the offer on the third box of a run, and,
// once taken, "取消" at once until the page loads again.
TEST_F(PreviewTest, ConfirmAndPromptAreTheEditorsBoxesAndCanBeSilenced) {
    open_preview();
    struct Case {
        const char* name;
        QString script;
        std::deque<std::optional<QString>> answers;  // "确定" with the entry, or "取消"
        std::deque<bool> silence;
        QString expected;  // what the page got
        QStringList boxes;
    };
    const std::vector<Case> cases = {
        {"silenced on the third box",
         QStringLiteral("[confirm('要继续吗？'), prompt('你叫什么名字？', '小明'), confirm('真的吗？'), "
                        "prompt('还有吗？', '有'), confirm('好吗？')]"),
         {QString(), QStringLiteral("小红"), std::nullopt},
         {true},
         QStringLiteral(R"([true,"小红",false,null,false])"),
         {QStringLiteral("confirm 网页提示「要继续吗？」"), QStringLiteral("prompt 网页提示「你叫什么名字？」小明"),
          QStringLiteral("confirm 网页提示「真的吗？」 +不再显示")}},
        // Loaded again, the page asks again; its alerts count in the same
        // run, and an offer declined comes again.
        {"with alerts, offer declined",
         QStringLiteral("[alert('一'), confirm('二'), prompt('三', '3'), confirm('四')]"),
         {std::nullopt, QStringLiteral("叁")},
         {false},
         QStringLiteral(R"([null,false,"叁",false])"),
         {QStringLiteral("information 网页提示「一」"), QStringLiteral("confirm 网页提示「二」"),
          QStringLiteral("prompt 网页提示「三」3 +不再显示"), QStringLiteral("confirm 网页提示「四」 +不再显示")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().boxes.clear();
        dialogs().page_answers = c.answers;
        dialogs().silence_answers = c.silence;
        show_asking_page(c.script);
        EXPECT_TRUE(shows(QStringLiteral("window.answers"), c.expected));
        EXPECT_EQ(described(dialogs().boxes), c.boxes);
    }
}

// The page's box that is up, if any.
QDialog* page_box_up() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(widget);
            box && box->isVisible() && box->windowTitle() == QStringLiteral("网页提示"))
            return box;
    return nullptr;
}

QPushButton* box_button(QDialog* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Runs `act` on each new box of the page while it is up: the page's box
// waits in a loop of its own, in which this poll runs.
class OnEachBox {
public:
    explicit OnEachBox(std::function<void(QDialog*)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QDialog* box = page_box_up();
            if (!box || box == last_) return;
            last_ = box;
            ++seen_;
            act_(box);
        });
        poll_.start(10);
    }
    int seen() const { return seen_; }

private:
    std::function<void(QDialog*)> act_;
    QTimer poll_;
    QPointer<QDialog> last_;
    int seen_ = 0;
};

// The editor's real boxes for the page's questions.
void real_page_boxes(QtDialogs& real) {
    dialogs().page_box_handler = [&real](QWidget* parent, const PageBox& box) { return real.page_box(parent, box); };
}

// A page that asks again and again, with the real boxes: while one is up the
// stage takes clicks, and what the user answers reaches the page.
TEST_F(PreviewTest, AQuestionLoopLeavesTheStageUsableAndTheAnswersReachThePage) {
    doc().add_to_selected("p");
    const BrickId paragraph = doc().selected_id();
    open_preview();
    ASSERT_TRUE(shows(QStringLiteral("document.querySelectorAll('p').length"), 1));
    QtDialogs real;
    real_page_boxes(real);

    const auto click = [](const char* text) {
        return [text](QDialog* box) { box_button(box, QString::fromUtf8(text))->click(); };
    };
    struct Case {
        const char* name;
        QString ask;  // one question; the loop ends on `last`
        QString last;
        std::vector<std::function<void(QDialog*)>> answers;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"confirm", QStringLiteral("confirm('停下吗？')"), QStringLiteral("true"), {click("取消"), click("确定")},
         QStringLiteral("[false,true]")},
        {"prompt", QStringLiteral("prompt('你叫什么名字？', '小明')"), QStringLiteral("null"),
         {[](QDialog* box) {
              QLineEdit* entry = box->findChild<QLineEdit*>();
              ASSERT_NE(entry, nullptr);
              EXPECT_EQ(entry->text(), QStringLiteral("小明"));
              entry->setText(QStringLiteral("小红"));
              box_button(box, QStringLiteral("确定"))->click();
          },
          click("取消")},
         QStringLiteral(R"(["小红",null])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().select(doc().root_id());
        bool free = false, clicked = false;
        std::size_t answered = 0;
        OnEachBox user([&](QDialog* box) {
            if (answered == 0) {
                // The first box is up: the window is not blocked, and a
                // click on a card selects it.
                free = QApplication::activeModalWidget() == nullptr && !box->isModal();
                click_card_title(card_titled(QStringLiteral("段落")));
                clicked = doc().selected_id() == paragraph;
            }
            if (answered < c.answers.size()) c.answers[answered++](box);
        });
        show_asking_page(QStringLiteral("(() => { const got = []; for (;;) { const a = %1; got.push(a); "
                                        "if (a === %2) return got; } })()")
                             .arg(c.ask, c.last));
        EXPECT_TRUE(shows(QStringLiteral("window.answers"), c.expected));
        EXPECT_EQ(answered, c.answers.size());
        EXPECT_TRUE(free);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(page_box_up(), nullptr);
    }
}

// The window closes while a page's question is up: the box goes, the page
// hears "取消", and from then on "取消" at once, without a box.
TEST_F(PreviewTest, TheWindowClosesWithAQuestionUp) {
    open_preview();
    QtDialogs real;
    real_page_boxes(real);
    bool closed = false;
    OnEachBox user([&](QDialog*) { closed = win().close(); });
    show_asking_page(QStringLiteral("[1, 2, 3, 4, 5].map(i => prompt('第' + i + '次：再来吗？', '好'))"));
    ASSERT_TRUE(wait_for([&] { return closed; }));
    EXPECT_FALSE(win().isVisible());
    EXPECT_TRUE(shows(QStringLiteral("window.answers"), QStringLiteral("[null,null,null,null,null]")));
    EXPECT_EQ(user.seen(), 1);
    EXPECT_EQ(dialogs().boxes.size(), 5u);
    EXPECT_EQ(page_box_up(), nullptr);
}

// While a box is up the page waits for the user, however long: no hang. A
// page that goes on asking once the user silenced it is busy like an endless
// loop, and is stopped as one.
TEST_F(PreviewTest, ABoxUpIsNoHangButASilencedQuestionLoopIsStopped) {
    open_preview();
    // Longer than a page may go without answering before it counts as hung.
    dialogs().page_box_handler = [](QWidget*, const PageBox&) {
        QElapsedTimer thinking;
        thinking.start();
        wait_for([&] { return thinking.elapsed() > 6000; });
        return PageBoxAnswer{true, {}, false};
    };
    show_asking_page(QStringLiteral("[confirm('想好了吗？')]"));
    EXPECT_TRUE(shows(QStringLiteral("window.answers"), QStringLiteral("[true]")));
    EXPECT_FALSE(preview().showing_failure());

    dialogs().page_box_handler = nullptr;
    dialogs().boxes.clear();
    dialogs().silence_answers = {true};
    show_asking_page(QStringLiteral("(() => { for (;;) prompt('再来一次？'); })()"));
    ASSERT_TRUE(wait_for([] { return preview().showing_failure(); }));
    EXPECT_EQ(dialogs().boxes.size(), 3u);

    // The next page loads again.
    win().load_demo();
    EXPECT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));
    EXPECT_FALSE(preview().showing_failure());
}

TEST_F(PreviewTest, AHugePageShowsInFull) {
    open_preview();
    // Over the 2 MB of a page handed over as a data address.
    QString html = QStringLiteral("<!DOCTYPE html><html><body>");
    const QString line = QStringLiteral("<p>%1 这一段有一百来个字节，凑成一个很大的网页 0123456789 abcdefghij</p>\n");
    const int paragraphs = 25000;
    for (int i = 0; i < paragraphs; ++i) html += line.arg(i);
    html += QStringLiteral("<h1>最后</h1></body></html>");
    ASSERT_GT(html.toUtf8().size(), 2 * 1024 * 1024);
    preview().show_page(html.toStdString());
    EXPECT_TRUE(shows(heading(), QStringLiteral("最后")));
    EXPECT_TRUE(shows(QStringLiteral("document.querySelectorAll('p').length"), paragraphs));
}

TEST_F(PreviewTest, AnEndlessScriptLeavesTheEditorWorkingAndThePreviewRecovers) {
    open_preview();
    // A loop that never ends as the page opens: the page never finishes loading.
    const BrickId root = brick("page");
    const BrickId loop = brick("repeat", {{"times", "1000000000000"}});
    append(loop, "body", brick("add-var", {{"name", "圈数"}, {"value", "1"}}));
    append(root, "onload", loop);
    show_tree(root);

    // The editor goes on (a stall would have the watchdog end this program):
    // an edit reaches the code pane while the page loops.
    doc().add_to_selected("p");
    EXPECT_TRUE(wait_for([] { return win().code_pane()->text().find("<p") != std::string::npos; }));
    ASSERT_TRUE(wait_for([] { return preview().showing_failure(); }));
    auto* message = preview().findChild<QLabel*>();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), PreviewView::FAILURE_TEXT);

    // The next page loads again.
    win().load_demo();
    EXPECT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));
    EXPECT_FALSE(preview().showing_failure());
}

TEST_F(PreviewTest, ACrashedPageProcessShowsTheMessageAndTheNextPageLoads) {
    win().load_demo();
    open_preview();
    ASSERT_TRUE(shows(heading(), QStringLiteral("v7 新功能演示")));
    const qint64 pid = preview().renderer_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(wait_for([] { return preview().showing_failure(); }));

    doc().set_prop(body_child(0), "text", "又好了", Document::PropEdit::Choice);
    EXPECT_TRUE(shows(heading(), QStringLiteral("又好了")));
    EXPECT_FALSE(preview().showing_failure());
    EXPECT_NE(preview().renderer_pid(), pid);
}


// The preview's proxy with the real web engine, in a network namespace of
// the test's own (in_network_namespace.sh): nothing sent can leave it, an
// interface there carries TOVANI_TEST_OWN_ADDRESS, this computer's public
// address, and /etc/hosts is network_hosts, where names lead to this
// computer. 127.0.0.2 (public.test) plays a public web server. A listener on this computer (TCP on 127.0.0.1, ::1 and
// the own address, UDP on 127.0.0.1) must see nothing, whatever the page does.
// Every wait is for something the page or the public server sees.

const QHostAddress PUBLIC_SERVER(QStringLiteral("127.0.0.2"));

QHostAddress own_address() { return QHostAddress(qEnvironmentVariable("TOVANI_TEST_OWN_ADDRESS")); }

bool set_network_seams() {
    QLibrary module(QStringLiteral(TOVANI_PREVIEW_ENGINE_BUILT));
    auto set = reinterpret_cast<SetPreviewNetworkSeams>(module.resolve(SET_PREVIEW_NETWORK_SEAMS));
    if (!set) return false;
    return set(PreviewNetworkSeams{{PUBLIC_SERVER}});
}

// This computer's services: one port on every address that is this computer.
class Listener {
public:
    Listener() {
        udp_.setProxy(QNetworkProxy::NoProxy);
        if (!udp_.bind(QHostAddress::LocalHost, 0)) return;
        port_ = udp_.localPort();
        QObject::connect(&udp_, &QUdpSocket::readyRead, [this] {
            while (udp_.hasPendingDatagrams()) {
                udp_.receiveDatagram();
                ++seen_;
            }
        });
        for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6), own_address()}) {
            auto* server = new QTcpServer(&parent_);
            server->setProxy(QNetworkProxy::NoProxy);
            if (!server->listen(address, port_)) port_ = 0;
            QObject::connect(server, &QTcpServer::newConnection, [this, server] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    ++seen_;
                    socket->deleteLater();
                }
            });
        }
    }
    quint16 port() const { return port_; }
    int seen() const { return seen_; }

private:
    QObject parent_;
    QUdpSocket udp_;
    quint16 port_ = 0;
    int seen_ = 0;
};

// The public web server: a picture, redirects to this computer, a web socket,
// and a record of everything that reached it.
class PublicServer {
public:
    explicit PublicServer(quint16 here_port) : here_port_(here_port) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&picture_);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        server_.setProxy(QNetworkProxy::NoProxy);
        server_.listen(PUBLIC_SERVER, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    // The request lines that reached it, and the connections that spoke no HTTP.
    const QStringList& requests() const { return requests_; }
    int other_connections() const { return other_; }

private:
    void read(QTcpSocket* socket) {
        QByteArray& bytes = pending_[socket];
        bytes += socket->readAll();
        if (!bytes.startsWith("GET ") && !bytes.startsWith("POST ") && !bytes.isEmpty()) {
            // WebRTC's TURN or ICE over TCP: counted and closed, so that it fails at once.
            ++other_;
            pending_.erase(socket);
            socket->disconnectFromHost();
            return;
        }
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = bytes.left(end);
        bytes.clear();
        const QByteArray path = head.split(' ').value(1);
        requests_.append(QString::fromLatin1(head.left(head.indexOf("\r\n"))));
        if (path == "/picture.png") {
            answer(socket, "200 OK", "Content-Type: image/png\r\n", picture_);
        } else if (path.startsWith("/to-")) {
            const QByteArray port = QByteArray::number(here_port_);
            const QByteArray target = path.startsWith("/to-here") ? "http://127.0.0.1:" + port + "/redirected"
                                      : path.startsWith("/to-name") ? "http://here.test:" + port + "/redirected"
                                                                    : "http://" + own_address().toString().toLatin1() +
                                                                          ':' + port + "/redirected";
            answer(socket, "302 Found", "Location: " + target + "\r\n", {});
        } else if (path == "/socket") {
            QByteArray key;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
        } else {
            answer(socket, "204 No Content", {}, {});
        }
    }
    static void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
        socket->write("HTTP/1.1 " + status + "\r\nAccess-Control-Allow-Origin: *\r\n" + headers +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    quint16 here_port_;
    QTcpServer server_;
    QByteArray picture_;
    std::map<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    int connections_ = 0;
    int other_ = 0;
};

class PreviewNetworkTest : public PreviewTest {
protected:
    static void SetUpTestSuite() { seams_set_ = set_network_seams(); }
    void SetUp() override {
        PreviewTest::SetUp();
        if (own_address().isNull()) GTEST_SKIP() << "runs in a network namespace of its own (see CMakeLists.txt)";
        ASSERT_TRUE(seams_set_) << "the network's seams come before the preview is first opened";
        ASSERT_NE(listener_.port(), 0);
        ASSERT_TRUE(public_.listening());
        const BrickId root = brick("page");
        append(root, "body", brick("h1", {{"text", "网络"}}));
        show_tree(root);
        open_preview();
        ASSERT_TRUE(shows(heading(), QStringLiteral("网络")));
        eval(QStringLiteral("window.outcomes = []; 0"));
    }
    QString here(const char* host) const {
        return QStringLiteral("%1:%2").arg(QLatin1String(host)).arg(listener_.port());
    }
    QString public_at(const char* path) const {
        return QStringLiteral("http://public.test:%1%2").arg(public_.port()).arg(QLatin1String(path));
    }

    static inline bool seams_set_ = false;
    Listener listener_;
    PublicServer public_{listener_.port()};
};

// A picture and a web socket on a public address still work through the proxy.
TEST_F(PreviewNetworkTest, APublicPictureAndWebSocketStillWork) {
    eval(QStringLiteral("{ const i = new Image(); i.onload = () => outcomes.push('picture ' + i.naturalWidth);"
                        "i.onerror = () => outcomes.push('no picture'); i.src = '%1';"
                        "const s = new WebSocket('%2'); s.onopen = () => outcomes.push('socket open');"
                        "s.onerror = () => outcomes.push('socket failed'); 0 }")
             .arg(public_at("/picture.png"), public_at("/socket").replace(QStringLiteral("http:"), QStringLiteral("ws:"))));
    EXPECT_TRUE(shows(QStringLiteral("outcomes.sort().join()"), QStringLiteral("picture 8,socket open")));
    EXPECT_EQ(listener_.seen(), 0);
}

// A name that leads to this computer (alone or beside a public address, by
// IPv4 or IPv6, with or without a dot) and this computer's own public
// address, reached by every kind of request a page makes.
TEST_F(PreviewNetworkTest, NamesThatLeadHereAndTheOwnAddressReachNothing) {
    const QString own = own_address().toString();
    int expected = 0;
    for (const QString& host : {here("here.test"), here("both.test"), here("here6.test"), here("here"),
                                here("own.test"), QStringLiteral("%1:%2").arg(own).arg(listener_.port())}) {
        eval(QStringLiteral(
                 "{ const done = what => outcomes.push(what);"
                 "fetch('http://%1/fetch').then(() => done('fetch answered'), () => done('fetch refused'));"
                 "const i = new Image(); i.onload = () => done('picture'); i.onerror = () => done('no picture');"
                 "i.src = 'http://%1/picture.png';"
                 "for (const scheme of ['ws', 'wss']) { const s = new WebSocket(scheme + '://%1/socket');"
                 "  s.onopen = () => done('socket open'); s.onclose = () => done('socket closed'); }"
                 "const e = new EventSource('http://%1/events'); e.onerror = () => { e.close(); done('events failed'); };"
                 "e.onopen = () => done('events open');"
                 "const f = document.createElement('iframe'); f.onload = () => done('frame'); f.src = 'http://%1/frame';"
                 "document.body.append(f);"
                 "navigator.sendBeacon('http://%1/beacon', 'x'); 0 }")
                 .arg(host));
        expected += 6;
    }
    ASSERT_TRUE(shows(QStringLiteral("outcomes.length"), expected));
    // Frames show the refusal; nothing else got anywhere.
    EXPECT_TRUE(shows(QStringLiteral("outcomes.filter(o => !['fetch refused', 'no picture', 'socket closed', "
                                     "'events failed', 'frame'].includes(o)).join()"),
                      QString()));
    // The beacons went before this one; once it is in, they would have been too.
    eval(QStringLiteral("navigator.sendBeacon('%1', 'x'); 0").arg(public_at("/last-beacon")));
    ASSERT_TRUE(wait_for([&] { return public_.requests().join(' ').contains(QStringLiteral("/last-beacon")); }));
    EXPECT_EQ(listener_.seen(), 0);
    EXPECT_EQ(public_.requests().size(), 1) << public_.requests().join(QStringLiteral("\n")).toStdString();
}

// A public server that sends the page on to this computer: the redirect is a
// new request and is judged again.
TEST_F(PreviewNetworkTest, ARedirectToThisComputerReachesNothing) {
    for (const char* path : {"/to-here", "/to-name", "/to-own"})
        eval(QStringLiteral("{ const i = new Image(); i.onload = () => outcomes.push('picture');"
                            "i.onerror = () => outcomes.push('no picture'); i.src = '%1.png';"
                            "fetch('%1', {mode: 'no-cors'}).then(() => outcomes.push('fetch answered'),"
                            "  () => outcomes.push('fetch refused'));"
                            "const f = document.createElement('iframe'); f.onload = () => outcomes.push('frame');"
                            "f.src = '%1'; document.body.append(f); 0 }")
                 .arg(public_at(path)));
    // The public server sent all nine on; every picture and fetch ended, and
    // the frames sent on to a name or to the own address show the refusal
    // (the one sent to 127.0.0.1 is stopped before it leaves the engine and
    // shows nothing).
    ASSERT_TRUE(wait_for([&] { return public_.requests().size() == 9; }));
    ASSERT_TRUE(shows(QStringLiteral("outcomes.length"), 8));
    EXPECT_TRUE(shows(QStringLiteral("outcomes.filter(o => o === 'picture').length"), 0));
    EXPECT_EQ(listener_.seen(), 0);
}

// Listens for mDNS questions (multicast UDP) on the namespace's loopback.
class MdnsListener {
public:
    MdnsListener() {
        socket_.setProxy(QNetworkProxy::NoProxy);
        joined_ = socket_.bind(QHostAddress::AnyIPv4, 5353, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) &&
                  socket_.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.251")),
                                             QNetworkInterface::interfaceFromName(QStringLiteral("lo")));
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] {
            while (socket_.hasPendingDatagrams()) {
                socket_.receiveDatagram();
                ++questions_;
            }
        });
    }
    bool joined() const { return joined_; }
    int questions() const { return questions_; }

private:
    QUdpSocket socket_;
    bool joined_ = false;
    int questions_ = 0;
};

// WebRTC: STUN and TURN servers on this computer, and candidates of a peer
// that point here or name a ".local" host. No UDP leaves at all, not even a
// question to the local network; TCP goes through the proxy (TURN names are
// looked up by the engine, which then asks the proxy for the address found).
TEST_F(PreviewNetworkTest, WebRtcReachesNothingOnThisComputer) {
    MdnsListener mdns;
    ASSERT_TRUE(mdns.joined());
    const QString port = QString::number(listener_.port());
    const QString public_port = QString::number(public_.port());
    eval(QStringLiteral(
             "(async () => {"
             "  const pc = new RTCPeerConnection({iceServers: ["
             "    {urls: 'stun:127.0.0.1:%1'}, {urls: 'stun:here.test:%1'},"
             "    {urls: ['turn:127.0.0.1:%1?transport=udp', 'turn:127.0.0.1:%1?transport=tcp',"
             "            'turn:here.test:%1?transport=tcp', 'turn:[::1]:%1?transport=tcp',"
             "            'turn:127.0.0.2:%2?transport=tcp'], username: 'u', credential: 'p'}]});"
             "  const peer = new RTCPeerConnection();"
             "  pc.createDataChannel('x');"
             "  pc.onicegatheringstatechange = () => { if (pc.iceGatheringState === 'complete') outcomes.push('gathered'); };"
             "  await pc.setLocalDescription(await pc.createOffer());"
             "  await peer.setRemoteDescription(pc.localDescription);"
             "  await peer.setLocalDescription(await peer.createAnswer());"
             "  await pc.setRemoteDescription(peer.localDescription);"
             "  for (const c of ['1 1 udp 2122260223 127.0.0.1 %1 typ host',"
             "                   '2 1 tcp 1518280447 127.0.0.1 %1 typ host tcptype passive',"
             "                   '3 1 tcp 1518280446 ::1 %1 typ host tcptype passive',"
             "                   '4 1 udp 2122260222 %3 %1 typ host',"
             "                   '5 1 tcp 1518280445 %3 %1 typ host tcptype passive',"
             "                   '7 1 udp 2122260221 0f9b3a1e-1111-4222-8333-944455556666.local %1 typ host',"
             "                   '8 1 tcp 1518280444 0f9b3a1e-1111-4222-8333-944455556667.local %1 typ host tcptype passive',"
             "                   '6 1 tcp 1000 127.0.0.2 %2 typ host tcptype passive'])"
             "    await pc.addIceCandidate({candidate: 'candidate:' + c, sdpMid: '0', sdpMLineIndex: 0});"
             "  window.connection = pc;"
             "})().catch(e => outcomes.push('failed ' + e)); 0")
             .arg(port, public_port, own_address().toString()));
    // The public TURN server and the public candidate come last: once both
    // have been reached through the proxy, the others were tried before.
    ASSERT_TRUE(wait_for([&] { return public_.other_connections() >= 2; }));
    EXPECT_TRUE(shows(QStringLiteral("outcomes.join()"), QStringLiteral("gathered")));
    EXPECT_EQ(listener_.seen(), 0);
    EXPECT_EQ(mdns.questions(), 0);
}

}  // namespace
}  // namespace tovani::testing
