#pragma once
// The find bar above the stage (Ctrl+F): an entry, the count "第 3 个，共 17
// 个", previous and next, and a close button. What is typed is looked for in
// every brick's block label and property values (page_find.h); the scan runs
// on a frozen copy on a thread of its own, so typing stays quick on a page
// of a million bricks. The match is selected, shown, and its text marked in
// its card. Enter / F3 go to the next match, Shift+Enter / Shift+F3 to the
// previous one, in the stage's order, around the end; Esc closes the bar and
// gives the keys back to the stage. While the bar is open an edit of the
// page brings the matches up to date.

#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "editor/core/brick_id.h"
#include "editor/core/page_find.h"
#include "editor/ui/latest_job.h"

class QAction;
class QLabel;
class QLineEdit;
class QTimer;

namespace tovani {

class Document;
class StageView;

class FindBar : public QWidget {
    Q_OBJECT

public:
    FindBar(Document& doc, StageView& stage, QWidget* parent);
    ~FindBar() override;

    QLineEdit* entry() const { return entry_; }
    QLabel* count() const { return count_; }
    // Ctrl+F, F3 and Shift+F3, for the window's keys.
    QList<QAction*> key_actions() const { return {find_, next_, previous_}; }

    // Shows the bar with the keys in its entry.
    void open();
    // Hides the bar; the keys go back to the stage.
    void close_bar();
    void next() { step(1); }
    void previous() { step(-1); }

    // The matches of the last scan in the stage's order, and the one shown
    // (-1 for none); whether a scan is under way.
    const std::vector<BrickId>& matches() const { return matches_; }
    int current() const { return current_; }
    bool scanning() const { return scan_.running(); }

Q_SIGNALS:
    // A scan's result came and is shown.
    void scanned();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show_bar();
    // Looks for the entry's text; `go` selects the first match at or after
    // the selection, else the matches are only brought up to date.
    void scan(bool go);
    void on_scanned(FoundBricks found, bool go, BrickId was_current);
    // The first match after the selection, met by the scan still under way.
    void on_first_found(BrickId brick);
    void step(int delta);
    void show_match();
    // Selects `brick`, shows its card and marks the match in it.
    void go_to(BrickId brick);
    // Cards folded around `brick` open here, so that its card can show.
    void make_showable(BrickId brick);
    // Marks the match in the card of `brick`, when it is drawn.
    void mark(BrickId brick);
    void unmark();
    void show_count();

    Document& doc_;
    StageView& stage_;
    QLineEdit* entry_ = nullptr;
    QLabel* count_ = nullptr;
    QAction* find_ = nullptr;
    QAction* next_ = nullptr;
    QAction* previous_ = nullptr;
    QTimer* rescan_timer_ = nullptr;
    QTimer* slow_timer_ = nullptr;
    std::vector<BrickId> matches_;
    int current_ = -1;
    LatestJob<FoundBricks> scan_;
    int scan_number_ = 0;  // which scan an early match belongs to
    BrickId shown_early_;  // the match shown before its scan ended
    // What marks the match: a selection in an entry, or a frame over a part of the card.
    QPointer<QLineEdit> marked_entry_;
    QPointer<QWidget> mark_;
};

}  // namespace tovani
