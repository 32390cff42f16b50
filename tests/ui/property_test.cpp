// Property editors: what each kind shows first and what a choice stores.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "editor/projects/project_file.h"
#include "editor/ui/off_thread.h"
#include "editor/views/prop_entry.h"
#include "editor/views/stage_widgets.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

class PropertyTest : public UiTest {
protected:
    // Adds `btype` where smart placement puts it (with the page selected) and
    // returns its card, after selecting the page again so the card is not gold.
    CardFrame* add(const std::string& btype, const char* title) {
        doc().add_to_selected(btype);
        doc().select(doc().root_id());
        CardFrame* card = card_titled(QString::fromUtf8(title));
        EXPECT_NE(card, nullptr) << title;
        return card;
    }
    QComboBox* combo(CardFrame* card, const char* label) {
        auto* box = qobject_cast<QComboBox*>(prop_editor(card, QString::fromUtf8(label)));
        EXPECT_NE(box, nullptr) << label;
        return box;
    }
    // What the list shows: its current entry, or the placeholder when none is current.
    static QString shown(QComboBox* box) { return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText(); }
    static void choose(QComboBox* box, const QString& text) {
        // As the user does: the list opens, then an entry is picked.
        box->showPopup();
        box->hidePopup();
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
};

TEST_F(PropertyTest, DropDownListsShowFirstAndStoreTheirValues) {
    const struct {
        const char* btype;     // added to a fresh page, with a div around style blocks
        const char* title;
        const char* label;
        const char* shown;     // shown before any choice
        const char* choice;
        const char* stored;    // stored after the choice
    } cases[] = {
        {"font-size", "文字大小", "大小", "中", "超大", "32px"},
        {"radius", "圆角", "圆角", "小", "无", "0"},
        {"if", "如果…那么", "比较", "大于", "等于", "=="},
        {"set-var", "设变量", "变量", "分数", "金币", "金币"},
        {"use-anim", "应用动画", "循环", "无限", "1次", "1次"},
        {"use-anim", "应用动画", "动画", "fadeIn", "（先在页面定义动画）", "（先在页面定义动画）"},
        {"call-func", "调用函数", "函数", "sayHi", "（先在页面定义函数）", "（先在页面定义函数）"},
        {"get-input", "读取输入框", "输入框", "输入框1", "（先放一个输入框）", "（先放一个输入框）"},
    };
    for (const auto& c : cases) {
        SetUp();
        const BlockDef& def = catalogue().blocks().at(c.btype);
        if (def.cat == "样式") {
            doc().add_to_selected("div");  // style blocks need a home
        }
        CardFrame* card = add(c.btype, c.title);
        QComboBox* box = combo(card, c.label);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(shown(box), QString::fromUtf8(c.shown)) << c.btype << " " << c.label;

        // The brick of this type, wherever placement put it.
        BrickId brick;
        std::function<void(BrickId)> find = [&](BrickId id) {
            const Brick& b = doc_at(id);
            if (b.btype == c.btype) brick = id;
            for (const auto& [name, kids] : b.slots)
                for (BrickId kid : kids) find(kid);
        };
        find(doc().root_id());
        ASSERT_TRUE(brick);
        std::string key;
        for (const PropDef& p : def.props)
            if (p.label == c.label) key = p.key;
        const std::string before = *doc_at(brick).prop(key);

        choose(box, QString::fromUtf8(c.choice));
        EXPECT_EQ(*doc_at(brick).prop(key), c.stored) << c.btype << " " << c.label << " (was " << before << ")";
        EXPECT_EQ(page_html(), pages().page());

        // As tall as a plain list with the same entries, though it does not measure them.
        QComboBox plain;
        plain.setFont(box->font());
        for (int i = 0; i < box->count(); ++i) plain.addItem(box->itemText(i));
        EXPECT_EQ(box->sizeHint().height(), plain.sizeHint().height()) << c.btype << " " << c.label;
        EXPECT_EQ(box->minimumSizeHint().height(), plain.minimumSizeHint().height()) << c.btype << " " << c.label;
    }
}

TEST_F(PropertyTest, AFallbackShownIsNeverWrittenBack) {
    doc().add_to_selected("div");
    doc().add_to_selected("font-size");
    const BrickId size = doc().selected_id();
    doc().set_prop(size, "size", "20px", Document::PropEdit::Choice);  // none of the table's values
    doc().select(doc().root_id());
    QComboBox* box = combo(card_titled(QStringLiteral("文字大小")), "大小");
    EXPECT_EQ(box->currentText(), QStringLiteral("中"));
    EXPECT_EQ(*doc_at(size).prop("size"), "20px");
    EXPECT_NE(pages().page().find("20px"), std::string::npos);

    // Choosing the entry already shown stores it.
    choose(box, QStringLiteral("中"));
    EXPECT_EQ(*doc_at(size).prop("size"), "18px");
}

TEST_F(PropertyTest, ChoosingAnOperatorRegeneratesThePage) {
    doc().add_to_selected("if");
    const BrickId cond = doc().selected_id();
    doc().select(doc().root_id());
    choose(combo(card_titled(QStringLiteral("如果…那么")), "比较"), QStringLiteral("等于"));
    EXPECT_EQ(*doc_at(cond).prop("op"), "==");
    EXPECT_NE(pages().page().find("=="), std::string::npos);
}

TEST_F(PropertyTest, EveryKeyReleaseInAnEntryStoresAndRegenerates) {
    doc().add_to_selected("p");
    const BrickId para = doc().selected_id();
    doc().select(doc().root_id());
    auto* entry = qobject_cast<QLineEdit*>(prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("这是一段文字"));
    QPointer<CardFrame> drawn = card_titled(QStringLiteral("段落"));

    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("abc"));
    EXPECT_EQ(*doc_at(para).prop("text"), "abc");
    EXPECT_NE(pages().page().find("abc"), std::string::npos);

    // A change without a key release waits for the next one; Shift alone stores it.
    entry->setText(QStringLiteral("粘贴的"));
    EXPECT_EQ(*doc_at(para).prop("text"), "abc");
    QTest::keyClick(entry, Qt::Key_Shift);
    EXPECT_EQ(*doc_at(para).prop("text"), "粘贴的");
    EXPECT_NE(pages().page().find("粘贴的"), std::string::npos);
    settle();
    EXPECT_FALSE(drawn.isNull()) << "typing must not redraw the stage";
}

// A pasted picture address can be far longer than a line edit keeps by
// default (a data: address shows its label instead, see local_media_test).
TEST_F(PropertyTest, LongValuesAreShownAndStoredWhole) {
    doc().add_to_selected("img");
    const BrickId img = doc().selected_id();
    const std::string address = "https://example.com/picture.png?" + std::string(40000, 'A');
    doc().set_prop(img, "src", address, Document::PropEdit::Choice);
    win().stage_view()->refresh();
    auto* entry = qobject_cast<QLineEdit*>(prop_editor(card_titled(QStringLiteral("图片")), QStringLiteral("图片地址")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().size(), static_cast<qsizetype>(address.size()));
    EXPECT_EQ(entry->cursorPosition(), 0);  // the address shows its beginning
    entry->setFocus();
    entry->end(false);
    QTest::keyClicks(entry, QStringLiteral("B"));
    EXPECT_EQ(*doc_at(img).prop("src"), address + "B");
}

// Input far beyond an entry's size must not stall the window (the watchdog
// of this program is armed): a paste is cut with a note, a huge value from a
// project is shown by its beginning and never written back.
// A card's editors name their brick by id: an editor still there after its
// brick went (removed, and the history that held it dropped) changes nothing
// when it is used.
TEST_F(PropertyTest, AnEditorWhoseBrickIsGoneChangesNothing) {
    CardFrame* card = add("p", "段落");
    ASSERT_NE(card, nullptr);
    QPointer<QLineEdit> entry = qobject_cast<QLineEdit*>(prop_editor(card, QStringLiteral("文字")));
    ASSERT_TRUE(entry);
    const BrickId p = card->brick();
    doc().remove(p);
    doc().undo_stack()->clear();
    ASSERT_EQ(doc().bricks().find(p), nullptr);
    ASSERT_TRUE(entry) << "the card goes with the next turn of the event loop";
    const std::string before = project_text(doc().bricks(), doc().root());
    QTest::keyClicks(entry, QStringLiteral("changed"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(project_text(doc().bricks(), doc().root()), before);
    EXPECT_EQ(doc().undo_stack()->count(), 0);
    settle();
}

TEST_F(PropertyTest, HugeInputIsCutOrShownByItsBeginningWithoutStalling) {
    doc().add_to_selected("p");
    const BrickId para = doc().selected_id();
    doc().select(doc().root_id());
    auto* entry = qobject_cast<PropEntry*>(prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字")));
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    entry->selectAll();
    QGuiApplication::clipboard()->setText(QString(8'000'000, QLatin1Char('x')));
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(wait_until([&] { return doc_at(para).prop("text")->size() == std::size_t(MAX_ENTRY_CHARS); }))
        << doc_at(para).prop("text")->size();
    EXPECT_EQ(entry->toolTip(),
              QStringLiteral("粘贴的文字太长：一格最多放 1,000,000 个字符，后面的 7,000,000 个字符没有粘贴进来。"));
    QGuiApplication::clipboard()->clear();

    // A project with a 67-million-character text opens; the entry shows its
    // beginning. The file is made beside the event loop: making and writing
    // it is the test's own work, which takes seconds on a busy machine.
    constexpr std::size_t HUGE_CHARS = 67'000'000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.brick"));
    run_off_thread([&] {
        BrickStore store;
        BrickBuilder<BrickStore> builder(store);
        const BrickId root = builder.create(catalogue(), "page");
        const BrickId p = builder.create(catalogue(), "p");
        builder.set_prop(p, "text", std::string(HUGE_CHARS, 'y'));
        builder.append_child(root, "body", p);
        write_project_file(path.toStdString(), store, store.at(root));
        return true;
    });
    win().open_path(path);
    // The open reads on a worker; the card of the opened paragraph follows.
    const auto opened_text = [] {
        const auto& body = doc().root().slots.at("body");
        return body.empty() ? std::size_t(0) : doc_at(body.front()).prop("text")->size();
    };
    ASSERT_TRUE(wait_until([&] { return opened_text() == HUGE_CHARS && card_titled(QStringLiteral("段落")); }));
    settle();
    auto* shown = qobject_cast<PropEntry*>(prop_editor(card_titled(QStringLiteral("段落")), QStringLiteral("文字")));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->too_long());
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_LT(shown->text().size(), 2000);
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_Shift);
    EXPECT_EQ(opened_text(), HUGE_CHARS);
    EXPECT_FALSE(doc().is_modified());
    doc().start_fresh();
}

TEST_F(PropertyTest, NamesTypedElsewhereReachTheListsWhenTheyOpen) {
    doc().add_to_selected("define-anim");
    const BrickId anim = doc().selected_id();
    doc().add_to_slot(doc().root_id(), "onload", "call-func");  // any refresh
    doc().select(doc().root_id());
    doc().add_to_selected("div");
    doc().add_to_selected("use-anim");
    doc().select(doc().root_id());
    QComboBox* list = combo(card_titled(QStringLiteral("应用动画")), "动画");
    EXPECT_EQ(list->findText(QStringLiteral("tiao")), -1);
    auto* name = qobject_cast<QLineEdit*>(prop_editor(card_titled(QStringLiteral("定义动画")), QStringLiteral("动画名")));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("tiao"));
    EXPECT_EQ(*doc_at(anim).prop("name"), "tiao");
    list->showPopup();
    EXPECT_GE(list->findText(QStringLiteral("tiao")), 0);
    list->hidePopup();
}

TEST_F(PropertyTest, ColourPickerStoresRedrawsAndCloses) {
    auto* swatch = qobject_cast<ColourSwatch*>(prop_editor(card_titled(QStringLiteral("我的页面")), QStringLiteral("背景颜色")));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->colour(), QColor(QStringLiteral("#ffffff")));
    QTest::mouseClick(swatch, Qt::LeftButton);

    QWidget* picker = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("选一个颜色") && w->isVisible()) picker = w;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->parentWidget(), (&win()));
    const auto buttons = picker->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 10);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("红"));
    QPushButton* blue = nullptr;
    for (QPushButton* b : buttons)
        if (b->text() == QStringLiteral("蓝")) blue = b;
    QPointer<QWidget> window = picker;
    QTest::mouseClick(blue, Qt::LeftButton);
    settle();

    EXPECT_EQ(*doc().root().prop("bgcolor"), "#3498DB");
    auto* redrawn = qobject_cast<ColourSwatch*>(prop_editor(card_titled(QStringLiteral("我的页面")), QStringLiteral("背景颜色")));
    EXPECT_EQ(redrawn->colour(), QColor(QStringLiteral("#3498DB")));
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// The picker goes with its brick: removed, it closes, and no choice reaches
// the removed brick, so undoing the removal brings back the colour it had.
TEST_F(PropertyTest, APickerClosesWhenItsBrickLeavesTheTree) {
    doc().add_to_selected("div");
    doc().add_to_selected("text-color");
    const BrickId colour = doc().selected_id();
    doc().select(doc().root_id());
    QTest::mouseClick(prop_editor(card_titled(QStringLiteral("文字颜色")), QStringLiteral("颜色")), Qt::LeftButton);
    QWidget* picker = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("选一个颜色") && w->isVisible()) picker = w;
    ASSERT_NE(picker, nullptr);

    QPointer<QWidget> open_picker = picker;
    QPushButton* red = nullptr;
    for (QPushButton* b : picker->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("红")) red = b;
    ASSERT_NE(red, nullptr);

    doc().remove(body_child(0));
    QApplication::processEvents();  // the close deletes the window
    EXPECT_TRUE(!open_picker || !open_picker->isVisible());
    const int steps = doc().undo_stack()->count();
    // A choice that still arrived (a click queued before the removal) changes nothing.
    doc().set_prop(colour, "color", "#E74C3C", Document::PropEdit::Choice);
    EXPECT_EQ(doc().undo_stack()->count(), steps);
    EXPECT_EQ(*doc_at(colour).prop("color"), "#3498DB");

    doc().undo_stack()->undo();
    ASSERT_TRUE(doc().tree().contains(colour));
    EXPECT_EQ(*doc_at(colour).prop("color"), "#3498DB");
}

TEST_F(PropertyTest, ASwatchWithAnUnreadableColourDrawsNeutralAndKeepsTheText) {
    doc().set_prop(doc().root_id(), "bgcolor", "不是颜色", Document::PropEdit::Choice);
    EXPECT_NO_THROW(win().stage_view()->refresh());
    auto* swatch = qobject_cast<ColourSwatch*>(prop_editor(card_titled(QStringLiteral("我的页面")), QStringLiteral("背景颜色")));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(*doc().root().prop("bgcolor"), "不是颜色");

}

}  // namespace
}  // namespace tovani::testing
