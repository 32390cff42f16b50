#pragma once
// One editor for the whole widget test program, with its real watchdog
// running, and dialogs answered by script.

#include <deque>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "editor/core/app.h"
#include "editor/extensions/extension_panel.h"

namespace tovani::testing {

struct Box {
    QString kind;  // "question", "information", "error"
    QString title;
    QString text;
};

class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> answers;        // question(): "no" when empty
    std::deque<QString> open_paths;  // getOpenFileName(): cancel when empty
    std::vector<Box> boxes;
    QStringList last_filters;

    bool question(QWidget*, const QString& title, const QString& text) override;
    void information(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    QString getOpenFileName(QWidget*, const QStringList& filters) override;
    QString getSaveFileName(QWidget*, const QStringList&, const QString&, const QString&) override { return {}; }
    void openUrl(const QUrl&) override {}
};

App& app();
ScriptedDialogs& dialogs();
ExtensionPanel& panel();

// Lets queued calls and deferred deletions happen.
void settle();
// Runs the event loop for a while, so the heartbeat is fresh.
void breathe(int ms = 600);

// A fresh page, the built-in catalogue, tab "结构", the palette shown.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace tovani::testing
