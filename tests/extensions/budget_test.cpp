// Long and runaway extension code while the real watchdog watches: a long
// load keeps the heartbeat going, runaway code is stopped, and the editor
// lives on (a stall would end this program with status 1).

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include "editor/core/errors.h"
#include "editor/views/busy_window.h"
#include "panel_support.h"

namespace tovani::testing {
namespace {

std::string write_script(const std::string& name, const std::string& code) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(code.data(), 1, code.size(), f);
    std::fclose(f);
    return path;
}

// Imports a script file, answering yes; returns the last box's text.
QString import_script(const std::string& name, const std::string& code) {
    dialogs().open_paths = {QString::fromStdString(write_script(name, code))};
    dialogs().answers = {true};
    panel().import_ext_file();
    return dialogs().boxes.back().text;
}

TEST_F(PanelTest, LongLegitimateLoadKeepsTheHeartbeat) {
    // The busy window is up while the script runs (looked for until it shows).
    QString busy_text;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* busy = qobject_cast<BusyWindow*>(w); busy && busy->isVisible() && busy->isModal()) {
                busy_text = busy->findChild<QLabel*>()->text();
                look.stop();
            }
    });
    look.start(50);
    EXPECT_EQ(import_script("slow.py",
                            "import time\ntime.sleep(6)\n"
                            "def register():\n    return [{'btype': 'slow-box'}]\n"),
              "扩展加载成功！");
    EXPECT_TRUE(win().extensions().records().contains("slow-box"));
    EXPECT_EQ(busy_text, "正在加载扩展…");
}

TEST_F(PanelTest, RunawayScriptsAreStopped) {
    win().extensions().registry().set_budgets({2.0, 3.0});
    EXPECT_EQ(import_script("spin_top.py", "while True:\n    pass\n"),
              "扩展加载出错：\n扩展运行超时（超过 2 秒），已停止");
    EXPECT_EQ(import_script("spin_register.py", "def register():\n    while True:\n        pass\n"),
              "扩展加载出错：\n扩展运行超时（超过 2 秒），已停止");
    EXPECT_TRUE(win().extensions().records().empty());
}

// Code waiting inside one call into C cannot be interrupted; the editor gives
// the load up instead of hanging behind the busy window.
TEST_F(PanelTest, ScriptStuckInACallIsGivenUp) {
    win().extensions().registry().set_budgets({1.0, 3.0});
    EXPECT_EQ(import_script("stuck.py",
                            "import time\ntime.sleep(20)\n"
                            "def register():\n    return [{'btype': 'late-box'}]\n"),
              "扩展加载出错：\n扩展运行超时（超过 1 秒），已停止（脚本卡在无法打断的操作里，已放弃等待）");
    EXPECT_TRUE(win().extensions().records().empty());
    EXPECT_FALSE(palette_view()->extension_tab()->isVisible());
}

TEST_F(PanelTest, RunawayHookIsStoppedBeforeTheWatchdog) {
    ASSERT_EQ(import_script("spin_hook.py",
                            "def spin(brick, level, app):\n    while True:\n        pass\n"
                            "def register():\n    return [{'btype': 'spin-box', 'generate': spin}]\n"),
              "扩展加载成功！");
    const std::string before = pages().page();
    breathe();  // a fresh heartbeat; the hook then blocks the interface for its 3 s budget
    doc().add_to_slot(doc().root_id(), "body", "spin-box");
    // The generator names the brick; the reason is the budget's; the window shows it.
    const std::string failure = pages().generation_failure().toStdString();
    EXPECT_TRUE(failure.ends_with("：扩展运行超时（超过 3 秒），已停止")) << failure;
    EXPECT_EQ(win().hint()->text(), pages().generation_failure());
    EXPECT_EQ(pages().page(), before);
    breathe();
}

TEST_F(PanelTest, FailingOrNonTextHookKeepsThePreviousPage) {
    ASSERT_EQ(import_script("flaky.py",
                            "def gen(brick, level, app):\n"
                            "    mode = brick.props['mode']\n"
                            "    if mode == 'raise':\n        raise RuntimeError('出错了')\n"
                            "    if mode == 'number':\n        return 42\n"
                            "    return '  <em>ok</em>'\n"
                            "def register():\n"
                            "    return [{'btype': 'flaky', 'props': [('mode', '模式', 'text')], 'generate': gen}]\n"),
              "扩展加载成功！");
    doc().add_to_slot(doc().root_id(), "body", "flaky");
    const std::string good = pages().page();
    ASSERT_NE(good.find("  <em>ok</em>"), std::string::npos);

    const BrickId flaky = doc().root().slots.at("body").front();
    for (const char* mode : {"raise", "number"}) {
        SCOPED_TRACE(mode);
        // The value is stored, the page stays, and the window is told why.
        doc().set_prop(flaky, "mode", mode, Document::PropEdit::Choice);
        EXPECT_EQ(*doc_at(flaky).prop("mode"), mode);
        EXPECT_EQ(pages().page(), good);
        EXPECT_TRUE(pages().generation_failure().startsWith(QStringLiteral("页面没有更新：")));
    }
}

}  // namespace
}  // namespace tovani::testing
