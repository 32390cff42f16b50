#include "ui_support.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "editor/core/callback_guard.h"
#include "editor/core/catalogue.h"
#include "editor/core/fonts.h"

namespace tovani::testing {

bool ScriptedDialogs::question(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"question", title, text});
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}
void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"information", title, text});
}
void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"error", title, text});
}
QString ScriptedDialogs::getOpenFileName(QWidget*, const QStringList& filters) {
    last_filters = filters;
    if (open_paths.empty()) return {};
    QString p = open_paths.front();
    open_paths.pop_front();
    return p;
}
QString ScriptedDialogs::getSaveFileName(QWidget*, const QStringList& filters, const QString& suffix,
                                         const QString& initial) {
    last_filters = filters;
    last_suffix = suffix;
    last_initial_name = initial;
    if (save_paths.empty()) return {};
    QString p = save_paths.front();
    save_paths.pop_front();
    return p;
}
void ScriptedDialogs::openUrl(const QUrl& url) { opened_urls.push_back(url); }

namespace {
App* the_app = nullptr;
ScriptedDialogs* the_dialogs = nullptr;
}  // namespace

App& app() { return *the_app; }
ScriptedDialogs& dialogs() { return *the_dialogs; }

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void UiTest::SetUp() {
    reset_catalogue();
    app().extensions.clear();
    app().tree.clear_to_new_page();
    app()._choose_category(QStringLiteral("结构"));
    app()._refresh();
    dialogs() = ScriptedDialogs();
    settle();
}

void UiTest::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != app().root && w->isVisible()) w->close();
    settle();
}

QList<PaletteLabel*> palette_labels() {
    return app().palette->findChildren<PaletteLabel*>(Qt::FindDirectChildrenOnly);
}

PaletteLabel* palette_label(const QString& text) {
    for (PaletteLabel* label : palette_labels())
        if (label->text() == QStringLiteral("  ") + text) return label;
    return nullptr;
}

QList<CardFrame*> cards() { return app().stage->findChildren<CardFrame*>(); }

CardHead* card_head(CardFrame* card) { return card->findChild<CardHead*>(QString(), Qt::FindDirectChildrenOnly); }

QString card_title(CardFrame* card) { return card_head(card)->title(); }

CardFrame* card_titled(const QString& label) {
    for (CardFrame* card : cards())
        if (card_title(card) == QStringLiteral("  ") + label + QStringLiteral("  ")) return card;
    return nullptr;
}

bool has_card_button(CardFrame* card, const QString& text) {
    CardHead* head = card_head(card);
    for (int i = 0; i < head->button_count(); ++i)
        if (head->button_text(i) == text) return true;
    return false;
}

void click_card_button(CardFrame* card, const QString& text) {
    CardHead* head = card_head(card);
    for (int i = 0; i < head->button_count(); ++i)
        if (head->button_text(i) == text) return QTest::mouseClick(head, Qt::LeftButton, {}, head->button_rect(i).center());
    ADD_FAILURE() << "no button " << text.toStdString();
}

void click_card_title(CardFrame* card) {
    CardHead* head = card_head(card);
    QTest::mouseClick(head, Qt::LeftButton, {}, head->title_rect().center());
}

QWidget* prop_editor(CardFrame* card, const QString& label) {
    for (QObject* row : card->children()) {
        auto* cell = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        if (!cell || cell->text() != label) continue;
        for (QObject* child : row->children())
            if (child != cell && child->isWidgetType()) return static_cast<QWidget*>(child);
    }
    return nullptr;
}

QList<SlotFrame*> slot_frames(CardFrame* card) {
    return card->findChildren<SlotFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

BrickPtr body_child(std::size_t i) { return app().tree.root_brick()->slot("body")->at(i); }

std::string page_html() { return app().code->toPlainText().toStdString(); }

}  // namespace tovani::testing

int main(int argc, char** argv) {
    // Also when CTest lists the tests, which runs without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tovani::TovaniApplication application(argc, argv);
    tovani::install_font_fallbacks();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QMainWindow window;
    auto scripted = std::make_unique<tovani::testing::ScriptedDialogs>();
    tovani::testing::the_dialogs = scripted.get();
    tovani::App editor(&window, std::move(scripted));
    tovani::testing::the_app = &editor;
    window.show();
    tovani::testing::settle();
    const int status = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(status);  // the watchdog thread keeps reading the heartbeat
}
