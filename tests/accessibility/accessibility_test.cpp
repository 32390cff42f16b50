// The window as a screen reader reads it: every control named in Chinese
// with its role, cards as tree items with their level and place, and an
// event with every edit, so a listener follows adding, removing, moving,
// undoing and saving.
#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "editor/views/stage_canvas.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class AccessibilityTest : public UiTest {};

// Every interface under `top`, depth first, as an outside reader walks it.
void walk(QAccessibleInterface* top, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0) {
    if (!top || depth > 64) return;
    visit(top);
    for (int i = 0; i < top->childCount(); ++i) walk(top->child(i), visit, depth + 1);
}

QList<QAccessibleInterface*> all_interfaces() {
    QList<QAccessibleInterface*> found;
    walk(QAccessible::queryAccessibleInterface(&win()), [&](QAccessibleInterface* iface) { found.push_back(iface); });
    return found;
}

QAccessibleInterface* find_one(QAccessible::Role role, const QString& name) {
    for (QAccessibleInterface* iface : all_interfaces())
        if (iface->role() == role && iface->text(QAccessible::Name) == name) return iface;
    return nullptr;
}

QAccessibleInterface* interface_of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

bool interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::PageTab: return true;
    default: return false;
    }
}

TEST_F(AccessibilityTest, TheWholeWindowIsNamedWithRolesLevelsAndStates) {
    doc().add_to_selected("h1");
    const BrickId heading = doc().selected_id();
    doc().set_prop(heading, "text", "v7 新功能演示", Document::PropEdit::Choice);
    doc().select(doc().root_id());
    doc().add_to_selected("repeat");
    doc().set_prop(doc().selected_id(), "times", "3 次", Document::PropEdit::Choice);
    doc().select(doc().root_id());
    doc().add_to_selected("set-var");
    doc().select(heading);
    settle();

    // Every control a user can reach says what it is.
    for (QAccessibleInterface* iface : all_interfaces()) {
        if (iface->state().invisible || !interactive(iface->role())) continue;
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
            << "role " << iface->role() << " of " << (iface->object() ? iface->object()->metaObject()->className() : "painted");
    }

    // The regions and the toolbar.
    EXPECT_NE(find_one(QAccessible::ToolBar, QStringLiteral("工具栏")), nullptr);
    EXPECT_NE(find_one(QAccessible::Button, QStringLiteral("保存工程")), nullptr);
    for (const QString& pane : {QStringLiteral("积木区"), QStringLiteral("拼接区"), QStringLiteral("代码区")})
        EXPECT_NE(find_one(QAccessible::Pane, pane), nullptr) << pane.toStdString();
    EXPECT_EQ(interface_of(win().hint())->role(), QAccessible::StatusBar);
    EXPECT_EQ(interface_of(win().hint())->text(QAccessible::Name), win().hint()->text());

    // A palette block is an item of the list of blocks.
    QAccessibleInterface* block = find_one(QAccessible::ListItem, QStringLiteral("大标题，结构积木"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->parent()->role(), QAccessible::List);

    // The stage is a tree; the heading's card an item with its level, place and selection.
    QAccessibleInterface* tree = interface_of(win().stage_view()->canvas());
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("拼接区"));
    QAccessibleInterface* card = interface_of(win().stage_view()->card_of(heading));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->role(), QAccessible::TreeItem);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("大标题：v7 新功能演示"));
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("第 2 层，第 1 个，共 1 个"));
    EXPECT_TRUE(card->state().selected);
    EXPECT_FALSE(interface_of(win().stage_view()->card_of(doc().root_id()))->state().selected);

    // Inside the card: its head with the painted buttons, the entry named by its row, its slots.
    QList<QAccessibleInterface*> inside;
    walk(card, [&](QAccessibleInterface* iface) { inside.push_back(iface); });
    QStringList buttons;
    bool entry_named = false;
    for (QAccessibleInterface* iface : inside) {
        if (iface->role() == QAccessible::Button) buttons << iface->text(QAccessible::Name);
        if (iface->role() == QAccessible::EditableText && iface->text(QAccessible::Name) == QStringLiteral("文字"))
            entry_named = iface->textInterface() &&
                          iface->textInterface()->text(0, iface->textInterface()->characterCount()) ==
                              QStringLiteral("v7 新功能演示");
    }
    EXPECT_TRUE(entry_named);
    EXPECT_TRUE(buttons.contains(QStringLiteral("上移")) && buttons.contains(QStringLiteral("下移")) &&
                buttons.contains(QStringLiteral("删除")))
        << buttons.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                            [](const QString& b) { return b.startsWith(QStringLiteral("添加积木到")); }));

    // A drop-down is named by its row, its value apart; a ⚠ is the field's description.
    QAccessibleInterface* list = interface_of(prop_editor(card_titled(QStringLiteral("设变量")), QStringLiteral("变量")));
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("变量"));
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("分数"));
    QAccessibleInterface* times = interface_of(prop_editor(card_titled(QStringLiteral("重复")), QStringLiteral("几次")));
    EXPECT_EQ(times->text(QAccessible::Name), QStringLiteral("几次"));
    EXPECT_TRUE(times->text(QAccessible::Description).startsWith(QStringLiteral("⚠ 几次要填数字")))
        << times->text(QAccessible::Description).toStdString();

    // The page's colour is a button named by its row that tells the colour.
    QAccessibleInterface* swatch = interface_of(
        prop_editor(win().stage_view()->card_of(doc().root_id()), QStringLiteral("背景颜色")));
    EXPECT_EQ(swatch->role(), QAccessible::Button);
    EXPECT_EQ(swatch->text(QAccessible::Name), QStringLiteral("背景颜色"));
    EXPECT_FALSE(swatch->text(QAccessible::Value).isEmpty());

    // The code pane gives its page as text.
    ASSERT_TRUE(wait_until([] { return !win().code_pane()->preparing(); }));
    QAccessibleInterface* code = interface_of(win().code_pane());
    ASSERT_NE(code->textInterface(), nullptr);
    EXPECT_EQ(code->textInterface()->text(0, code->textInterface()->characterCount()),
              QString::fromStdString(win().code_pane()->text()));
}

// What a listener hears.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
std::vector<Heard>* heard = nullptr;
void record(QAccessibleEvent* event) {
    if (!heard) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    heard->push_back({event->type(), iface ? iface->role() : QAccessible::NoRole,
                      iface ? iface->text(QAccessible::Name) : QString()});
}

TEST_F(AccessibilityTest, EveryEditComesWithItsEvent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    doc().add_to_selected("h1");
    const BrickId first = doc().selected_id();
    doc().select(doc().root_id());
    doc().add_to_selected("p");
    const BrickId second = doc().selected_id();
    settle();

    struct Case {
        const char* edit;
        std::function<void()> run;
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;  // empty: any
    };
    const Case cases[] = {
        {"select", [&] { doc().select(first); }, QAccessible::Selection, QAccessible::TreeItem, QStringLiteral("大标题")},
        {"add", [&] { doc().add_to_selected("button"); }, QAccessible::ObjectReorder, QAccessible::Tree, {}},
        {"add selects", [&] { doc().add_to_selected("button"); }, QAccessible::Selection, QAccessible::TreeItem,
         QStringLiteral("按钮：点我")},
        {"move", [&] { doc().move(second, -1); }, QAccessible::ObjectReorder, QAccessible::Tree, {}},
        {"remove", [&] { doc().remove(second); }, QAccessible::ObjectReorder, QAccessible::Tree, {}},
        {"undo", [&] { doc().undo_stack()->undo(); }, QAccessible::ObjectReorder, QAccessible::Tree, {}},
        {"main text", [&] { doc().set_prop(first, "text", "你好", Document::PropEdit::Choice); },
         QAccessible::NameChanged, QAccessible::TreeItem, QStringLiteral("大标题：你好")},
        {"colour", [&] { doc().set_prop(doc().root_id(), "bgcolor", "#E74C3C", Document::PropEdit::Choice); },
         QAccessible::ValueChanged, QAccessible::Button, QStringLiteral("背景颜色")},
        {"refused drop", [&] { win().show_refusal(QStringLiteral("放不进去"), QStringLiteral("这里放不下")); },
         QAccessible::NameChanged, QAccessible::StatusBar, QStringLiteral("放不进去：这里放不下")},
        {"save",
         [&] {
             // Work that goes on with a file of its own: Ctrl+S writes it at once.
             const QString file = dir.filePath(QStringLiteral("作品.brick"));
             QFile(file).open(QIODevice::WriteOnly);
             win().resume_file(file);
             win().save();
             wait_until([] { return win().hint()->text().startsWith(QStringLiteral("已保存")); });
         },
         QAccessible::NameChanged, QAccessible::StatusBar, QStringLiteral("已保存")},
    };

    std::vector<Heard> events;
    heard = &events;
    // The bridge is on (the test runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON); the
    // handler hears what it would send.
    ASSERT_TRUE(wait_until([] { return QAccessible::isActive(); }));
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(record);
    for (const Case& c : cases) {
        events.clear();
        c.run();
        const bool found = std::any_of(events.begin(), events.end(), [&](const Heard& h) {
            return h.type == c.type && h.role == c.role && h.name.startsWith(c.name);
        });
        EXPECT_TRUE(found) << c.edit << ": " << events.size() << " events";
    }
    QAccessible::installUpdateHandler(before);
    heard = nullptr;
}

}  // namespace
}  // namespace tovani::testing
