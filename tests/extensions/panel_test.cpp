// The extension panel and the import commands, in the running editor.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "editor/core/catalogue.h"
#include "editor/extensions/host_link.h"
#include "editor/views/palette_label.h"
#include "editor/window/extension_load.h"
#include "panel_support.h"

namespace tovani::testing {
namespace {

const QString kGood = QStringLiteral(TOVANI_EXT_FIXTURES "/good.py");

QString safety_text(const QString& source) {
    return QStringLiteral("你即将加载一个扩展。\n\n来源：") + source +
           QStringLiteral("\n\n它在沙盒里运行：不能读写你的文件，也不能上网\n\n"
                          "本软件不会扫描扩展内容，加载后造成的任何后果由你自行承担。\n\n"
                          "确认你信任此来源并继续加载吗？");
}

QStringList palette_texts() {
    QStringList out;
    for (auto* label : palette_view()->palette()->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly)) out << label->text();
    return out;
}

// Texts of the rows in the panel's list, one string per row.
QStringList list_rows() {
    QStringList rows;
    for (QWidget* holder : panel().ext_list_frame()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QStringList parts;
        for (QLabel* label : holder->findChildren<QLabel*>()) parts << label->text();
        for (QPushButton* button : holder->findChildren<QPushButton*>()) parts << button->text();
        rows << parts.join('|');
    }
    return rows;
}

void import_good_file() {
    dialogs().open_paths = {kGood};
    dialogs().answers = {true};
    panel().import_ext_file();
}

TEST_F(PanelTest, ImportingAFileRegistersAndRefreshesEverything) {
    import_good_file();
    ASSERT_EQ(dialogs().boxes.size(), 2u);
    EXPECT_EQ(dialogs().boxes[0].title, "扩展安全确认");
    EXPECT_EQ(dialogs().boxes[0].text, safety_text("本地文件：" + kGood));
    EXPECT_EQ(dialogs().boxes[1].kind, "information");
    EXPECT_EQ(dialogs().boxes[1].title, "扩展");
    EXPECT_EQ(dialogs().boxes[1].text, "扩展加载成功！");
    EXPECT_EQ(dialogs().last_filters, (QStringList{"Python 扩展 (*.py)", "所有文件 (*)"}));

    EXPECT_TRUE(palette_view()->extension_tab()->isVisible());
    EXPECT_EQ(palette_texts().last(), "  卡片");  // joins the structure tab, last
    palette_view()->choose_category("扩展");
    EXPECT_EQ(palette_texts(), (QStringList{"  卡片", "  badge"}));

    // The add menu of the page's body offers the structure extension at the end.
    win().stage_view()->show_add_menu(win().stage_view()->stage(), doc().root_id(), "body", {"结构"});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().last()->text(), "卡片");
    menu->close();

    // The page: css and js of the records, a template and a hook.
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "card");
    doc().add_to_slot(page, "body", "badge");
    const std::string& html = pages().page();
    EXPECT_NE(html.find(".badge { color: red; }"), std::string::npos);
    EXPECT_NE(html.find("console.log('badge');"), std::string::npos);
    EXPECT_NE(html.find("\n  <div class=\"card\" style=\"color:#3498DB\">你好 {x}</div>"), std::string::npos) << html;
    EXPECT_NE(html.find("\n  <span class=\"badge\">文字</span><!-- card,badge -->"), std::string::npos) << html;
}

TEST_F(PanelTest, PanelListsTypesAndRemovingTheLastGoesBackToStructure) {
    win().show_ext_manager();
    EXPECT_TRUE(win().left_pane()->ext_panel()->isVisible());
    EXPECT_FALSE(palette_view()->palette_area()->isVisible());
    EXPECT_FALSE(palette_view()->catbar()->isVisible());
    EXPECT_EQ(win().left_pane()->left_title()->text(), "扩展市场");
    EXPECT_EQ(list_rows(), QStringList{"（暂无）"});

    import_good_file();
    EXPECT_EQ(list_rows(), (QStringList{"卡片|card|✕", "badge|badge|✕"}));
    palette_view()->choose_category("扩展");

    panel().uninstall_ext_by_type("card");
    EXPECT_EQ(list_rows(), QStringList{"badge|badge|✕"});
    EXPECT_FALSE(palette_view()->extension_tab()->isHidden());

    // The row's own button, as the user presses it.
    QPushButton* remove = panel().ext_list_frame()->findChild<QPushButton*>();
    ASSERT_NE(remove, nullptr);
    remove->click();
    settle();
    EXPECT_EQ(list_rows(), QStringList{"（暂无）"});
    EXPECT_TRUE(palette_view()->extension_tab()->isHidden());
    EXPECT_EQ(palette_view()->category(), "结构");
    EXPECT_EQ(palette_texts().first(), "  方框");
    EXPECT_EQ(palette_texts().size(), 21);

    win().show_ext_manager();
    EXPECT_FALSE(win().left_pane()->ext_panel()->isVisible());
    EXPECT_TRUE(palette_view()->palette_area()->isVisible());
    EXPECT_TRUE(palette_view()->catbar()->isVisible());
    EXPECT_EQ(win().left_pane()->left_title()->text(), "积木库（可拖到中间）");
}

// A restarted host loads the kept scripts again; one that fails this time
// is named in a box with its reason and leaves the panel.
TEST_F(PanelTest, AnExtensionThatCannotBeLoadedAgainIsNamedAndLeavesThePanel) {
    win().show_ext_manager();
    const QString moody = QDir::temp().filePath(QStringLiteral("tovani_moody_%1.py").arg(QCoreApplication::applicationPid()));
    // The host has an environment of its own: the script sees whether the
    // marker file is there (which the fence allows), not what it holds.
    const QString marker = moody + QStringLiteral(".raise");
    QFile::remove(marker);
    {
        QFile file(moody);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import os\n"
                   "if os.path.exists('" + marker.toUtf8() + "'):\n    raise RuntimeError('这次不加载')\n"
                   "def register():\n    return [{'btype': 'moody', 'label': '多变'}]\n");
    }
    ExtensionRegistry& registry = win().extensions().registry();
    registry.load_extension_from_file(moody.toStdString());
    registry.load_extension_from_code("def register():\n    return [{'btype': 'short', 'label': '短'}]\n");
    EXPECT_EQ(list_rows(), (QStringList{"多变|moody|✕", "短|short|✕"}));

    // Removing the only type of a script restarts the host, which loads it again.
    { QFile(marker).open(QIODevice::WriteOnly); }
    panel().uninstall_ext_by_type("short");
    wait_until([] { return !dialogs().boxes.empty(); });
    QFile::remove(marker);
    settle();
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_EQ(dialogs().boxes[0].kind, "error");
    EXPECT_EQ(dialogs().boxes[0].title, "加载失败");
    EXPECT_EQ(dialogs().boxes[0].text, "扩展 " + moody + " 无法重新加载，已停止：这次不加载");
    EXPECT_EQ(list_rows(), QStringList{"（暂无）"});
    QFile::remove(moody);
}

// One script with 30,000 types loads while the real watchdog watches (a
// stall would end this program): the long lists show their first 200
// entries and say how many more there are, and the search finds the rest.
TEST_F(PanelTest, ThirtyThousandTypesLoadWithoutHoldingTheWindow) {
    win().show_ext_manager();
    const QString path = QDir::temp().filePath(QStringLiteral("tovani_many_%1.py").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("def register():\n"
                   "    return [{'btype': 't%d' % i, 'label': '积木 %d' % i, 'cat': '结构'} for i in range(30000)]\n");
    }
    dialogs().open_paths = {path};
    dialogs().answers = {true};
    panel().import_ext_file();
    QFile::remove(path);
    ASSERT_EQ(dialogs().boxes.back().text, "扩展加载成功！");
    EXPECT_EQ(win().extensions().records().size(), 30'000u);

    const QStringList rows = list_rows();
    ASSERT_EQ(rows.size(), 201);
    EXPECT_EQ(rows.front(), "积木 0|t0|✕");
    EXPECT_EQ(rows.back(), "还有 29800 种积木没有列出");

    const auto note = [] {
        for (QLabel* label : palette_view()->palette()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<PaletteLabel*>(label)) return label->text();
        return QString();
    };
    palette_view()->choose_category("结构");
    EXPECT_EQ(palette_texts().size(), 200);
    EXPECT_EQ(note(), "还有 " + QString::number(30'000 + 21 - 200) + " 个积木没有列出，用上面的搜索找");
    palette_view()->search_field()->setText("积木 29999");
    EXPECT_EQ(palette_texts(), QStringList{"  积木 29999"});
    EXPECT_EQ(note(), "");
    palette_view()->search_field()->setText("积木 1");
    EXPECT_EQ(palette_texts().size(), 200);
    EXPECT_TRUE(note().startsWith("还有 ")) << note().toStdString();
    palette_view()->end_search();

    // The body's add menu: the first 200 and a line that says the rest.
    win().stage_view()->show_add_menu(win().stage_view()->stage(), doc().root_id(), "body", {"结构"});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 201);
    EXPECT_EQ(menu->actions().last()->text(), "还有 " + QString::number(30'000 + 21 - 200) + " 个积木没有列出，用积木库的搜索找");
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    menu->close();
}

// Without Landlock (as the host's --no-landlock makes it) the panel says that
// files are not fenced in, and the safety question says so too; with it, or
// before any host ran, neither does.
TEST_F(PanelTest, PanelNotesFilesThatAreNotFencedIn) {
    const QString note = QStringLiteral("这台电脑不支持隔离文件：扩展仍能读写你的文件");
    struct Case {
        const char* what;
        std::vector<std::string> host_args;
        bool load;  // starts a host
        bool noted;
    };
    const std::vector<Case> cases = {
        {"no host yet", {"--no-landlock"}, false, false},
        {"fenced", {}, true, false},
        {"not fenced", {"--no-landlock"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockCatalogue catalogue;
        Extensions extensions(catalogue, std::make_shared<HostLink>(default_host_program(), c.host_args));
        ExtensionPanel own_panel(extensions, dialogs(), extension_loader(extensions), &win(), nullptr);
        if (c.load) extensions.registry().load_extension_from_code("def register():\n    return [{'btype': 'x'}]\n");
        own_panel.refresh_list();
        bool shown = false;
        for (QLabel* label : own_panel.ext_list_frame()->findChildren<QLabel*>()) shown = shown || label->text() == note;
        EXPECT_EQ(shown, c.noted);

        dialogs() = ScriptedDialogs();
        EXPECT_FALSE(own_panel.confirm_extension_safety(QStringLiteral("本地文件：x.py")));
        ASSERT_EQ(dialogs().boxes.size(), 1u);
        EXPECT_EQ(dialogs().boxes[0].text.contains(QStringLiteral("这台电脑不支持隔离文件，它仍能读写你的文件")), c.noted);
    }
}

TEST_F(PanelTest, RemovedTypeLeavesItsBricksAndComesBack) {
    import_good_file();
    doc().add_to_slot(doc().root_id(), "body", "badge");
    panel().uninstall_ext_by_type("badge");
    panel().uninstall_ext_by_type("card");
    // The orphan writes the comment of a type without a way of generating,
    // nothing of its extension; the page still generates.
    EXPECT_NE(pages().page().find("  <!-- 扩展 badge 未定义生成方式 -->\n"), std::string::npos) << pages().page();
    EXPECT_EQ(pages().page().find("badge\">"), std::string::npos) << pages().page();
    dialogs().boxes.clear();
    import_good_file();
    ASSERT_EQ(dialogs().boxes.back().text, "扩展加载成功！");
    EXPECT_NE(pages().page().find("<span class=\"badge\">"), std::string::npos);
}

TEST_F(PanelTest, FileImportRefusalsAndFailures) {
    // Cancelled chooser: no question.
    panel().import_ext_file();
    EXPECT_TRUE(dialogs().boxes.empty());
    // "No" to the question: nothing loaded, nothing shown after it.
    dialogs().open_paths = {kGood};
    panel().import_ext_file();
    EXPECT_EQ(dialogs().boxes.size(), 1u);
    EXPECT_TRUE(win().extensions().records().empty());
    EXPECT_TRUE(palette_view()->extension_tab()->isHidden());

    dialogs().boxes.clear();
    import_good_file();
    import_good_file();
    ASSERT_EQ(dialogs().boxes.size(), 4u);
    EXPECT_EQ(dialogs().boxes[3].kind, "error");
    EXPECT_EQ(dialogs().boxes[3].title, "加载失败");
    EXPECT_EQ(dialogs().boxes[3].text, "扩展加载出错：\n积木类型已存在：card");
}

TEST_F(PanelTest, CardClicksToggleTheImportArea) {
    win().show_ext_manager();
    settle();
    auto press = [](QWidget* w, QPoint at = QPoint(2, 2)) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    };
    EXPECT_FALSE(panel().custom_expanded());
    EXPECT_FALSE(panel().custom_area()->isVisible());
    press(panel().custom_card());
    EXPECT_TRUE(panel().custom_expanded());
    EXPECT_TRUE(panel().custom_area()->isVisible());

    press(panel().ext_url());  // the entry keeps its presses
    QLabel* hint = nullptr;
    for (QLabel* label : panel().custom_area()->findChildren<QLabel*>())
        if (label->text().startsWith("网址填")) hint = label;
    ASSERT_NE(hint, nullptr);
    press(hint);
    EXPECT_TRUE(panel().custom_expanded());

    // The area's bare background between its controls collapses the card.
    press(panel().custom_area(), QPoint(panel().custom_area()->width() - 1, 1));
    EXPECT_FALSE(panel().custom_expanded());
    EXPECT_FALSE(panel().custom_area()->isVisible());

    // The card's own texts count as the card.
    QLabel* title = nullptr;
    for (QLabel* label : panel().custom_card()->findChildren<QLabel*>())
        if (label->text() == "+ 自定义扩展") title = label;
    ASSERT_NE(title, nullptr);
    press(title);
    EXPECT_TRUE(panel().custom_expanded());
    press(title);
    EXPECT_FALSE(panel().custom_expanded());
}

}  // namespace
}  // namespace tovani::testing
