// Import from a web address, against a stub server on 127.0.0.1.

#include <QLineEdit>
#include <QTcpServer>

#include "editor/core/errors.h"
#include "editor/extensions/extension_fetch.h"
#include "http_stub.h"
#include "panel_support.h"

namespace tovani::testing {
namespace {

const QByteArray kScript = "def register():\n    return [{'btype': 'net-box', 'label': '网盒'}]\n";

std::string fetch_error(const QString& url, int timeout_ms) {
    try {
        fetch_extension_source(url, timeout_ms);
    } catch (const TovaniError& e) {
        return e.what();
    }
    return "";
}

TEST_F(PanelTest, FetchOutcomes) {
    HttpStub stub;
    stub.route("/ok.py", {200, kScript});
    stub.route("/moved", {302, "", "/ok.py"});
    stub.route("/to-ftp", {302, "", "ftp://127.0.0.1/x.py"});
    stub.route("/to-file", {301, "", "file:///etc/passwd"});
    stub.route("/latin1.py", {200, "# caf\xE9\n"});
    stub.route("/silent", {200, "", "", true});

    EXPECT_EQ(fetch_extension_source(stub.url("/ok.py")), kScript.toStdString());
    EXPECT_EQ(stub.last_user_agent, "Tovani-Extension-Loader");
    EXPECT_EQ(fetch_extension_source(stub.url("/moved")), kScript.toStdString());

    // A port nobody listens on any more.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.py").arg(gone.serverPort());
    gone.close();

    // Answers come in time even on a busy machine; only the silent server
    // is waited for briefly, as its time-out is the outcome.
    struct Case {
        QString url;
        std::string expected;
        int timeout_ms = FETCH_TIMEOUT_MS;
    };
    const std::vector<Case> cases = {
        {stub.url("/missing.py"), "服务器返回错误：HTTP 404"},
        {stub.url("/to-ftp"), "网址被重定向到不允许的地址：ftp://127.0.0.1/x.py"},
        {stub.url("/to-file"), "网址被重定向到不允许的地址：file:///etc/passwd"},
        {stub.url("/latin1.py"), "下载的扩展不是有效的 UTF-8 文本"},
        {stub.url("/silent"), "下载超时（超过 0.5 秒）", 500},
        {refused, "网络错误：服务器拒绝了连接"},
        {"file:///etc/passwd", "只支持 http:// 或 https:// 开头的网址：file:///etc/passwd"},
        {"ftp://127.0.0.1/x.py", "只支持 http:// 或 https:// 开头的网址：ftp://127.0.0.1/x.py"},
        {"not a url", "只支持 http:// 或 https:// 开头的网址：not a url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(fetch_error(c.url, c.timeout_ms), c.expected);
    }
}

TEST_F(PanelTest, ImportFromAnAddress) {
    HttpStub stub;
    stub.route("/ok.py", {200, kScript});
    win().show_ext_manager();

    // Blank entry: nothing at all.
    panel().ext_url()->setText("  \u3000 ");
    panel().import_ext_url();
    EXPECT_TRUE(dialogs().boxes.empty());

    // Blanks around the address are not part of it; "no" loads nothing.
    const QString url = stub.url("/ok.py");
    panel().ext_url()->setText("  " + url + "  ");
    panel().import_ext_url();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_TRUE(dialogs().boxes[0].text.contains("\n来源：线上网址：" + url + "\n"));
    EXPECT_TRUE(win().extensions().records().empty());

    dialogs().boxes.clear();
    dialogs().answers = {true};
    panel().import_ext_url();
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[1].text, "扩展加载成功！");
    EXPECT_TRUE(win().extensions().records().contains("net-box"));
    EXPECT_EQ(panel().ext_url()->text(), "  " + url + "  ");  // the entry keeps its text

    // A failing fetch ends in the online failure box.
    dialogs().boxes.clear();
    dialogs().answers = {true};
    panel().ext_url()->setText(stub.url("/gone.py"));
    panel().import_ext_url();
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[1].title, "加载失败");
    EXPECT_EQ(dialogs().boxes[1].text, "线上扩展加载出错：\n服务器返回错误：HTTP 404");
}

// The question is asked only about an address or a file that can be loaded.
TEST_F(PanelTest, BadAddressOrFileIsRefusedBeforeTheQuestion) {
    for (const char* address : {"notaurl", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        dialogs().boxes.clear();
        panel().ext_url()->setText(QString::fromUtf8(address));
        panel().import_ext_url();
        ASSERT_EQ(dialogs().boxes.size(), 1u);
        EXPECT_EQ(dialogs().boxes[0].title, "加载失败");
        EXPECT_EQ(dialogs().boxes[0].text,
                  QStringLiteral("线上扩展加载出错：\n只支持 http:// 或 https:// 开头的网址：") + QString::fromUtf8(address));
    }
    dialogs().boxes.clear();
    const QString missing = QString::fromStdString(::testing::TempDir()) + "no_such_extension.py";
    dialogs().open_paths = {missing};
    panel().import_ext_file();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].title, "加载失败");
    EXPECT_TRUE(dialogs().boxes[0].text.startsWith(QStringLiteral("扩展加载出错：\n"))) << dialogs().boxes[0].text.toStdString();
    EXPECT_TRUE(win().extensions().records().empty());
}

}  // namespace
}  // namespace tovani::testing
