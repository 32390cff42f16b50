/*
 * Drives the find bar. Each change of the entry starts a scan of a frozen copy of the page tree
 * through the `scan_` job, and the result comes back as an ordered list of brick ids plus the
 * index to start at. A scan started with `go` may report its first match early through a queued
 * call tagged with `scan_number_`, so a word from an older scan is dropped. `next` and `previous`
 * walk the stored list around its ends and skip bricks that edits removed. Going to a match opens
 * folds, reveals and selects the brick, then marks the matched text in its card. Page edits rescan
 * after a pause without moving the selection.
 */
#include "editor/views/find_bar.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/ui/action_button.h"
#include "editor/ui/callback_guard.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {

// A scan that takes longer than this says that it is looking.
constexpr int SLOW_SCAN_MS = 250;
// Edits come in bursts (typing in a card): the matches follow once it pauses.
constexpr int RESCAN_AFTER_EDIT_MS = 300;

bool is_return(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The entry keeps Enter, Shift+Enter and Esc from the window's shortcuts.
class FindEntry : public QLineEdit {
public:
    FindEntry(FindBar& bar, QWidget* parent) : QLineEdit(parent), bar_(bar) {
        setPlaceholderText(QStringLiteral("查找积木上的文字…"));
        setClearButtonEnabled(true);
        setAccessibleName(QStringLiteral("查找"));
    }

protected:
    // Accepting ShortcutOverride for these keys makes Qt deliver them to keyPressEvent below
    // instead of firing a window shortcut bound to the same key; every other key takes the normal
    // path.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (is_return(key) || key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
    // Shift with Return or Enter steps back, and the plain key steps forward. Esc closes the whole
    // bar. Every other key keeps the line edit's own editing.
    void keyPressEvent(QKeyEvent* event) override {
        if (is_return(event->key()))
            return run_guarded([&] { event->modifiers() & Qt::ShiftModifier ? bar_.previous() : bar_.next(); });
        if (event->key() == Qt::Key_Escape) return run_guarded([this] { bar_.close_bar(); });
        QLineEdit::keyPressEvent(event);
    }

private:
    FindBar& bar_;
};

// A soft yellow frame over the part of a card that holds the match (its
// title, a drop-down list, a colour); clicks pass through it.
class FindMark : public QWidget {
public:
    // The mark is a child of the widget it covers, so it moves and is destroyed with it; raise
    // puts it above the editor so its frame paints on top.
    FindMark(QWidget* over, const QRect& area) : QWidget(over) {
        setObjectName(QStringLiteral("find_mark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(area);
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xF3, 0x9C, 0x12), 2));
        painter.setBrush(QColor(0xFF, 0xEB, 0x3B, 90));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

// Characters of UTF-16 in the first `bytes` bytes of `text`.
int utf16_length(const std::string& text, std::size_t bytes) {
    // Converts a byte offset from the finder into a QLineEdit position. For "éa", 2 bytes give
    // "é", which is 1 UTF-16 unit, so the selection starts at 1.
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes)).size());
}

}  // namespace

FindBar::FindBar(Document& doc, StageView& stage, QWidget* parent)
    : QWidget(parent), doc_(doc), stage_(stage), scan_(this) {
    setAccessibleName(QStringLiteral("查找栏"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    entry_ = new FindEntry(*this, this);
    row->addWidget(entry_, 1);
    count_ = new QLabel(this);
    count_->setAccessibleName(QStringLiteral("查找结果"));
    // The width is measured on a long sample count, so the label keeps one width as the numbers
    // change and the buttons beside it do not shift.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("第 888 个，共 8888888 个")));
    row->addWidget(count_);

    find_ = new QAction(QStringLiteral("查找"), this);
    find_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find_, &QAction::triggered, this, guarded([this](bool) { open(); }));
    previous_ = new QAction(QStringLiteral("上一个"), this);
    previous_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    previous_->setToolTip(QStringLiteral("上一个（Shift+Enter、Shift+F3）"));
    connect(previous_, &QAction::triggered, this, guarded([this](bool) { previous(); }));
    next_ = new QAction(QStringLiteral("下一个"), this);
    next_->setShortcut(QKeySequence(Qt::Key_F3));
    next_->setToolTip(QStringLiteral("下一个（Enter、F3）"));
    connect(next_, &QAction::triggered, this, guarded([this](bool) { next(); }));
    // Each button is driven by the same QAction that holds the key, so a click and F3 / Shift+F3
    // take one path.
    for (QAction* action : {previous_, next_}) {
        auto* button = new ActionButton(action, this);
        button->setAccessibleName(action->text());
        row->addWidget(button);
    }
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setAccessibleName(QStringLiteral("关闭查找"));
    close->setToolTip(QStringLiteral("关闭查找（Esc）"));
    close->setFixedWidth(close->sizeHint().height());
    connect(close, &QPushButton::clicked, this, guarded([this](bool) { close_bar(); }));
    row->addWidget(close);

    // Typing scans with `go` set, so each change of the query selects the first match at or after
    // the selection.
    connect(entry_, &QLineEdit::textChanged, this, guarded([this](const QString&) { scan(true); }));
    rescan_timer_ = new QTimer(this);
    rescan_timer_->setSingleShot(true);
    rescan_timer_->setInterval(RESCAN_AFTER_EDIT_MS);
    // A rescan after edits passes `go` false: the list is brought up to date, but the selection is
    // not moved.
    connect(rescan_timer_, &QTimer::timeout, this, [this] { run_guarded([this] { scan(false); }); });
    // Each signal restarts the single-shot timer, so a burst of edits yields one scan 300 ms after
    // the last one, and only while the bar is shown with a non-blank query.
    const auto follow_edits = [this] {
        if (isVisible() && !entry_->text().trimmed().isEmpty()) rescan_timer_->start();
    };
    connect(&doc_, &Document::treeChanged, this, follow_edits);
    connect(&doc_, &Document::propertyChanged, this, follow_edits);
    slow_timer_ = new QTimer(this);
    slow_timer_->setSingleShot(true);
    slow_timer_->setInterval(SLOW_SCAN_MS);
    // Started by every scan and stopped when its result lands or the query empties, so only a scan
    // that outlasts 250 ms shows the looking text.
    connect(slow_timer_, &QTimer::timeout, this, [this] { count_->setText(QStringLiteral("正在查找…")); });
    hide();
}

// The scan's finish callback captures `this`, so the job is stopped before the bar's members go.
FindBar::~FindBar() { scan_.stop(); }

void FindBar::open() {
    // Read before show_bar, which makes the bar visible.
    const bool was_hidden = isHidden();
    show_bar();
    // The page may have changed while the bar was closed.
    if (was_hidden && !entry_->text().trimmed().isEmpty()) scan(false);
}

void FindBar::show_bar() {
    show();
    entry_->setFocus(Qt::ShortcutFocusReason);
    entry_->selectAll();
}

// Stopping the scan and both timers keeps a late result or rescan from marking again after the bar
// is hidden. Focus goes to the canvas so the stage's keys work again.
void FindBar::close_bar() {
    scan_.stop();
    rescan_timer_->stop();
    slow_timer_->stop();
    unmark();
    hide();
    stage_.canvas()->setFocus(Qt::OtherFocusReason);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // Reached when focus sits on one of the bar's buttons rather than in the entry, which handles
    // Esc itself.
    if (event->key() == Qt::Key_Escape) return run_guarded([this] { close_bar(); });
    QWidget::keyPressEvent(event);
}

void FindBar::scan(bool go) {
    // A pending rescan is superseded by this scan.
    rescan_timer_->stop();
    // Held by a shared pointer because the worker lambda below captures it and uses it off this
    // thread.
    auto query = std::make_shared<const FindQuery>(entry_->text().toStdString());
    // Read before the matches change; with nothing shown it is a default BrickId.
    const BrickId was_current = current_ >= 0 ? matches_[static_cast<std::size_t>(current_)] : BrickId();
    // An empty query scans nothing: the state is cleared at once, and `scanned` still fires so
    // listeners see the cleared count.
    if (query->empty()) {
        scan_.stop();
        slow_timer_->stop();
        matches_.clear();
        current_ = -1;
        unmark();
        show_count();
        Q_EMIT scanned();
        return;
    }
    // A `go` scan starts from the selection; a refresh starts from the match that was shown.
    const BrickId from = go ? doc_.selected_id() : was_current;
    slow_timer_->start();
    shown_early_ = BrickId();
    // Every scan gets a new number; an early match carrying an older number is ignored.
    const int number = ++scan_number_;
    // The first match shows as soon as the scan meets it; the count follows with the whole scan.
    std::function<void(BrickId)> first_found;
    if (go)
        first_found = [bar = QPointer<FindBar>(this), number](BrickId brick) {
            QMetaObject::invokeMethod(
                bar.data(),
                [bar, number, brick] {
                    if (bar && bar->scan_number_ == number && bar->scanning()) run_guarded([&] { bar->on_first_found(brick); });
                },
                Qt::QueuedConnection);
        };
    // The worker sees only what is captured here: the frozen tree, its own copy of the catalogue,
    // and the shared query, so edits on this thread do not reach it. `stop` is passed on to
    // find_bricks.
    scan_.start(
        [tree = doc_.tree().freeze(), catalogue = std::make_shared<const Catalogue>(doc_.catalogue()), query, from,
         first_found](const std::atomic<bool>& stop) {
            return find_bricks(*catalogue, *tree, tree->root(), *query, from, &stop, first_found);
        },
        [this, go, was_current](FoundBricks found) {
            // The job is told it is finished before the result is applied.
            scan_.finished();
            run_guarded([&] { on_scanned(std::move(found), go, was_current); });
        });
}

// Remembered so that on_scanned does not show the same match a second time.
void FindBar::on_first_found(BrickId brick) {
    shown_early_ = brick;
    go_to(brick);
}

// Replaces the list and chooses `current_`: for `go` it is `found.start`; for a refresh it is the
// old match's new index, if that match survived.
void FindBar::on_scanned(FoundBricks found, bool go, BrickId was_current) {
    slow_timer_->stop();
    matches_ = std::move(found.bricks);
    // Reset here; each branch below sets it again when a match stays shown.
    current_ = -1;
    if (go) {
        if (matches_.empty()) {
            unmark();
        } else {
            current_ = static_cast<int>(found.start);
            // Shown already, unless the scan ended before its early word came.
            if (matches_[found.start] != shown_early_ || doc_.selected_id() != shown_early_) show_match();
        }
    } else if (const auto at = std::find(matches_.begin(), matches_.end(), was_current); at != matches_.end()) {
        // An edit kept the match: its mark follows the text as it is now.
        current_ = static_cast<int>(at - matches_.begin());
        mark(was_current);
    } else {
        // The shown match is no longer among the results, so its mark goes and the count shows
        // only the total.
        unmark();
    }
    show_count();
    Q_EMIT scanned();
}

// `delta` is 1 or -1. While hidden, or when no match is shown, the step becomes a fresh `go` scan.
void FindBar::step(int delta) {
    if (isHidden()) {
        // F3 on the stage: the bar comes back and goes on from the selection.
        show_bar();
        if (!entry_->text().trimmed().isEmpty()) scan(true);
        return;
    }
    if (scanning()) return;  // the scan under way shows its first match
    if (matches_.empty() || current_ < 0) {
        // The match shown went with an edit: start again from the selection.
        if (!entry_->text().trimmed().isEmpty()) scan(true);
        return;
    }
    const int count = static_cast<int>(matches_.size());
    // A brick an edit took since the scan is passed over.
    for (int tried = 0; tried < count; ++tried) {
        // The double modulo keeps the index in range for a negative step. With current 0, delta -1
        // and count 5: -1 % 5 is -1, plus 5 is 4, and 4 % 5 is 4, the last match.
        current_ = ((current_ + delta) % count + count) % count;
        if (doc_.in_page(matches_[static_cast<std::size_t>(current_)])) {
            show_match();
            show_count();
            return;
        }
    }
    // Every stored match has left the page, so nothing is shown and the count falls back to the
    // total.
    current_ = -1;
    unmark();
    show_count();
}

// Needs `current_` to be a valid index into `matches_`.
void FindBar::show_match() { go_to(matches_[static_cast<std::size_t>(current_)]); }

void FindBar::go_to(BrickId brick) {
    // The brick may have left the page since it was found, for example an early match whose queued
    // call ran after an edit.
    if (!doc_.in_page(brick)) return;
    make_showable(brick);
    // Drawn where it shows first: the selection then finds its card in view.
    stage_.reveal(brick);
    doc_.select(brick);
    mark(brick);
}

void FindBar::make_showable(BrickId brick) {
    // A match inside folded cards opens them.
    doc_.open_folds_around(brick);
}

// Asks find_in_brick again with the entry's current text, to learn which part matched. An empty
// key means the block label matched, so its title is framed. Otherwise the matching property's
// editor is marked.
void FindBar::mark(BrickId id) {
    unmark();
    CardFrame* card = stage_.card_of(id);
    const Brick* brick = doc_.in_page(id);
    // A brick with no card drawn, or no longer in the page, gets no mark.
    if (!card || !brick) return;
    const auto hit = find_in_brick(doc_.catalogue(), *brick, FindQuery(entry_->text().toStdString()));
    if (!hit) return;
    if (hit->key.empty()) {
        CardHead* head = card->head();
        if (head) mark_ = new FindMark(head, head->title_rect());
        return;
    }
    QWidget* editor = stage_.editor_of(id, hit->key);
    if (!editor) return;
    const std::string& value = *brick->prop(hit->key);
    auto* entry = qobject_cast<QLineEdit*>(editor);
    // The match becomes a real text selection only when the entry shows exactly the stored value,
    // because the byte span refers to that value.
    if (entry && entry->text() == QString::fromStdString(value)) {
        const int begin = utf16_length(value, hit->span.begin);
        entry->setSelection(begin, utf16_length(value, hit->span.end) - begin);
        // Kept so that unmark can deselect it later.
        marked_entry_ = entry;
        return;
    }
    // A drop-down list, a colour, or an entry that shows a stand-in.
    mark_ = new FindMark(editor, editor->rect());
}

// Both marks are QPointers: a widget destroyed elsewhere reads as null, and deleting a null
// pointer does nothing.
void FindBar::unmark() {
    if (marked_entry_) marked_entry_->deselect();
    marked_entry_ = nullptr;
    delete mark_.data();
}

// The shown index is 0-based, so `current_` 2 of 17 matches reads "第 3 个，共 17 个".
void FindBar::show_count() {
    if (entry_->text().trimmed().isEmpty())
        count_->clear();
    else if (matches_.empty())
        count_->setText(QStringLiteral("没有找到"));
    else if (current_ < 0)
        count_->setText(QStringLiteral("共 %1 个").arg(matches_.size()));
    else
        count_->setText(QStringLiteral("第 %1 个，共 %2 个").arg(current_ + 1).arg(matches_.size()));
}

}  // namespace tovani
