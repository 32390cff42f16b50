#include "scripted_dialogs.h"

namespace tovani::testing {
namespace {

QString take(std::deque<QString>& queue) {
    if (queue.empty()) return {};
    QString front = queue.front();
    queue.pop_front();
    return front;
}

}  // namespace

bool ScriptedDialogs::question(QWidget*, const QString& title, const QString& text, bool) {
    boxes.push_back({"question", title, text});
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"information", title, text});
}

bool ScriptedDialogs::page_alert(QWidget*, const QString& title, const QString& text, bool offer_silence) {
    boxes.push_back({"information", title, text, offer_silence});
    if (!offer_silence || silence_answers.empty()) return false;
    const bool silence = silence_answers.front();
    silence_answers.pop_front();
    return silence;
}

void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    boxes.push_back({"error", title, text});
}

QString ScriptedDialogs::getOpenFileName(QWidget*, const QStringList& filters) {
    last_filters = filters;
    return take(open_paths);
}

QString ScriptedDialogs::getSaveFileName(QWidget*, const QStringList& filters, const QString& suffix,
                                         const QString& initial) {
    last_filters = filters;
    last_suffix = suffix;
    last_initial_name = initial;
    return take(save_paths);
}

bool ScriptedDialogs::openUrl(const QUrl& url) {
    opened_urls.push_back(url);
    return browser_starts;
}

}  // namespace tovani::testing
