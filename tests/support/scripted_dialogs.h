#pragma once
// Dialogs answered by script: questions take the queued answers, choosers the
// queued paths, and every box shown is recorded.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "editor/ui/dialogs.h"

namespace tovani::testing {

struct Box {
    QString kind;  // "information" (also a page's alert), "error", "question", "confirm", "prompt"
    QString title;
    QString text;
    bool offered_silence = false;  // a page's box that offered "不再显示这个网页的提示"
    QString value;                 // what a prompt offered at first
};

class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> answers;        // for question(); "no" when empty
    std::deque<bool> silence_answers;  // for page boxes that offer silence; "no" when empty
    // For a page's confirm() and prompt(): "确定" with what the entry holds,
    // or "取消" (nullopt); "取消" when empty.
    std::deque<std::optional<QString>> page_answers;
    // When set, answers the page's boxes instead (after recording them).
    std::function<PageBoxAnswer(QWidget*, const PageBox&)> page_box_handler;
    std::deque<QString> open_paths;  // for getOpenFileName(); cancel when empty
    std::deque<QString> save_paths;  // for getSaveFileName(); cancel when empty
    std::vector<Box> boxes;
    std::vector<QUrl> opened_urls;
    QStringList last_filters;
    QString last_suffix, last_initial_name;
    bool browser_starts = true;      // what openUrl() answers

    bool question(QWidget*, const QString& title, const QString& text, bool yes_is_default = false) override;
    void information(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    PageBoxAnswer page_box(QWidget* parent, const PageBox& box) override;
    QString getOpenFileName(QWidget*, const QStringList& filters) override;
    QString getSaveFileName(QWidget*, const QStringList& filters, const QString& suffix, const QString& initial) override;
    bool openUrl(const QUrl& url) override;
};

}  // namespace tovani::testing
