#pragma once
// The page of the live preview. Its alerts, confirms and prompts become the
// editor's own boxes, and every navigation away from it goes to the system
// browser instead, so the preview always stays on the page.

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

namespace tovani {

class Dialogs;
struct PageBox;
struct PageBoxAnswer;

class PreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `window` is the parent of the message boxes.
    PreviewPage(QWebEngineProfile* profile, Dialogs& dialogs, QWidget* window, QObject* parent);

    // A click, key or touch in the view: navigations soon after it are the
    // user's and open in the browser.
    void note_user_input() { last_input_.start(); }
    // A new page replaces the shown one: input on the old one does not let
    // the new one go elsewhere as it opens.
    // Boxes the user silenced show again on the new page.
    void page_loading();
    // True while a box of the page waits for the user; the page's process
    // waits with it, so it must not be taken for hung.
    bool in_dialog() const { return dialogs_open_ > 0; }

Q_SIGNALS:
    // The last open box of the page was closed.
    void dialogsClosed();

protected:
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

private:
    // Hands a web address the page wants to go to to the system browser, if
    // the user asked for it; a page that moves on by itself (a "goto" when it
    // opens) would otherwise open a browser window at every change.
    void leave_for(const QUrl& url);
    // The one gate of the page's boxes: shows `box`, or answers "取消" at
    // once when the user silenced the page.
    PageBoxAnswer ask(PageBox box);

    Dialogs& dialogs_;
    QPointer<QWidget> window_;
    QElapsedTimer last_input_;
    int dialogs_open_ = 0;
    // Boxes in a row (alerts, confirms and prompts alike): one that comes
    // soon after the last one closed continues the run; the third of a run
    // offers to silence the page.
    QElapsedTimer since_box_;
    int boxes_in_row_ = 0;
    bool boxes_silenced_ = false;
};

}  // namespace tovani
