/*
 * Answers the editor's dialogs from queues the test fills beforehand, recording each question,
 * message and page box in boxes before answering. Each question or chooser pops the front of its
 * own queue, and an empty queue gives "no" or a cancel.
 */
#include "scripted_dialogs.h"

namespace tovani::testing {
namespace {

// An empty queue yields an empty QString, the chooser's cancel.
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

PageBoxAnswer ScriptedDialogs::page_box(QWidget* parent, const PageBox& box) {
    // Indexed by the kind's integer value, so this order must follow PageBox::Kind; an alert is
    // recorded as "information".
    static const char* const kinds[] = {"information", "confirm", "prompt"};
    boxes.push_back({kinds[int(box.kind)], box.title, box.text, box.offer_silence, box.value});
    if (page_box_handler) return page_box_handler(parent, box);
    PageBoxAnswer answer;
    // An alert is always accepted and consumes no page answer; an unanswered confirm or prompt
    // stays unaccepted with an empty value.
    if (box.kind == PageBox::Kind::Alert) {
        answer.accepted = true;
    } else if (!page_answers.empty()) {
        answer.accepted = page_answers.front().has_value();
        answer.value = page_answers.front().value_or(QString());
        page_answers.pop_front();
    }
    // Only boxes offering silence consume a silence answer.
    if (box.offer_silence && !silence_answers.empty()) {
        answer.silence = silence_answers.front();
        silence_answers.pop_front();
    }
    return answer;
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
