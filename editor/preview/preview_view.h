#pragma once
// The "预览" tab: the generated page live, in a web view. The web engine is
// loaded and started the first time the tab is shown; until then this is an
// empty widget that only remembers the newest page.

#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace tovani {

class Dialogs;
class PreviewEngine;

class PreviewView : public QWidget {
    Q_OBJECT
public:
    // Text shown in place of the page after its process crashed or hung.
    static const QString FAILURE_TEXT;
    // Text shown while the web engine starts, the first time the tab is shown.
    static const QString STARTING_TEXT;
    // At most one load per this many milliseconds, and none while the last
    // one runs (for up to MAX_LOAD_WAIT_MS): a burst of changes ends in one
    // load of the newest page, and a slow page is not cut short again and again.
    static constexpr int MIN_LOAD_INTERVAL_MS = 250;
    static constexpr int MAX_LOAD_WAIT_MS = 2000;
    static constexpr int START_DELAY_MS = 30;

    PreviewView(Dialogs& dialogs, QWidget* parent);
    ~PreviewView() override;

    // The newest page that generated without failure, shared with the code
    // pane. A page too large for the preview is not loaded: a plain note
    // says so instead.
    void show_page(std::shared_ptr<const std::string> html);
    void show_page(const std::string& html) { show_page(std::make_shared<const std::string>(html)); }
    // Pages larger than this take the preview longer to lay out than it
    // waits for a page, and would end in its failure text.
    static constexpr std::size_t MAX_PAGE_BYTES = std::size_t{4} << 20;
    static const QString TOO_LARGE_TEXT;

    // True once the web engine runs (the tab has been shown).
    bool engine_started() const { return engine_ != nullptr; }
    // True while the failure text stands in place of the page.
    bool showing_failure() const;
    // Runs `script` in the shown page; `done` gets its result, or an invalid
    // value when there is no page (for tools and tests).
    void evaluate(const QString& script, std::function<void(const QVariant&)> done);
    // The process id of the page's renderer; 0 while there is none.
    qint64 renderer_pid() const;
    // The widget that takes the page's mouse and keys; null before the engine runs.
    QWidget* input_widget() const;

Q_SIGNALS:
    // A page finished loading in the preview.
    void pageLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start_engine();
    void schedule();
    void load_waiting_page();
    void load_ended();
    void show_message(const QString& text);

    Dialogs& dialogs_;
    std::unique_ptr<PreviewEngine> engine_;
    bool engine_starting_ = false;
    bool engine_failed_ = false;  // the module could not be loaded
    QStackedLayout* stack_ = nullptr;
    QLabel* message_ = nullptr;

    std::shared_ptr<const std::string> waiting_;  // the newest page, not loaded yet
    bool page_waiting_ = false;
    QTimer load_timer_;
    QElapsedTimer since_load_;    // since the last load began
    bool load_running_ = false;
};

}  // namespace tovani
