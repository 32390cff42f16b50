#include "editor/page/page_builder.h"

#include <cstdio>
#include <optional>

#include <QElapsedTimer>

#include "editor/document/document.h"
#include "editor/extensions/run_budget.h"
#include "editor/generator/page_generator.h"
#include "editor/watchdog/watchdog.h"

namespace tovani {

namespace {
// A page that holds the interface longer than this (its run, or showing it)
// waits for COALESCE_MS after a change, gathering what comes meanwhile (a
// word typed, a held arrow key) into one run; a quicker one follows a
// frame later, once the change is on the screen: starting a run freezes the
// changed path, which at a million bricks takes a few milliseconds.
constexpr qint64 QUICK_PAGE_MS = 8;
constexpr int COALESCE_MS = 100;
constexpr int AFTER_PAINT_MS = 16;
// A page buffer kept between runs at most (a 100,000-brick page is some 4 MB).
constexpr std::size_t KEPT_BUFFER_BYTES = 8u << 20;

QString failure_text(const std::string& why) { return QStringLiteral("页面没有更新：") + QString::fromUtf8(why); }
}  // namespace

PageBuilder::PageBuilder(Document& doc, QObject* parent) : QObject(parent), doc_(doc) {
    page_timer_.setSingleShot(true);
    connect(&page_timer_, &QTimer::timeout, this, &PageBuilder::start_run);
    // Whatever changes the tree changes the page; the selection does not.
    connect(&doc_, &Document::treeChanged, this, &PageBuilder::page_out_of_date);
    connect(&doc_, &Document::propertyChanged, this, &PageBuilder::page_out_of_date);
    connect(&doc_, &Document::disabledChanged, this, &PageBuilder::page_out_of_date);
    worker_ = std::make_unique<PageWorker>([this](PageWorker::Result result) {
        // Back on the interface thread; dropped with the builder if it is gone by then.
        auto shared = std::make_shared<PageWorker::Result>(std::move(result));
        QMetaObject::invokeMethod(this, [this, shared] { finish_run(*shared); }, Qt::QueuedConnection);
    });
    regenerate();
}

PageBuilder::~PageBuilder() { worker_.reset(); }

void PageBuilder::generate(std::string& page, const BrickReader& bricks, const Brick& root) const {
    // The extension hooks of one run share one time budget, and stop a second
    // before the watchdog would take the interface for stalled.
    const double stamp = heartbeat_ ? heartbeat_->load(std::memory_order_relaxed) : 0.0;
    HookRun hooks(stamp > 0 ? std::optional(STALL_LIMIT_SECONDS - 1.0 - (wall_clock_seconds() - stamp)) : std::nullopt);
    generate_page_into(page, bricks, root, doc_.catalogue(), RunThreads::One, &hooks);
}

void PageBuilder::open_tree(DetachedSubtree root, const QString& step) {
    if (doc_.catalogue().extension_records().empty()) {
        // Without hooks nothing in a tree keeps its page from being made: the
        // tree opens at once and its page is made on the worker, as after
        // any change. Should it fail all the same (memory), the tree stays
        // open and the failure is shown.
        doc_.replace_root(std::move(root), step);
        start_run();
        return;
    }
    // Hooks run here and may refuse the tree: the page comes first, and a
    // failure leaves everything as it was. The run has a buffer of its own:
    // whatever the new tree's signals start here uses next_page_.
    std::string page = std::move(next_page_);
    QElapsedTimer clock;
    clock.start();
    generate(page, doc_.bricks(), doc_.bricks().at(root.id()));
    const qint64 took_ms = clock.elapsed();
    doc_.replace_root(std::move(root), step);
    take_page(page, tree_version_, took_ms);
    keep_buffer(std::move(page));
}

void PageBuilder::keep_buffer(std::string old_page) {
    // An older page's memory serves the next run, unless it is large: then
    // it would double what the page costs while the editor waits, and it
    // goes back to the worker to be freed there.
    if (old_page.capacity() > KEPT_BUFFER_BYTES)
        worker_->release(std::move(old_page));
    else if (old_page.capacity() > next_page_.capacity())
        next_page_ = std::move(old_page);
}

void PageBuilder::take_page(std::string& fresh, std::uint64_t version, qint64 took_ms) {
    QElapsedTimer clock;
    clock.start();
    // `fresh` gets the old page's memory back, unless a view still holds it.
    std::shared_ptr<std::string> old = std::exchange(page_, std::make_shared<std::string>(std::move(fresh)));
    fresh = old.use_count() == 1 ? std::move(*old) : std::string();
    page_version_ = version;
    if (up_to_date()) page_timer_.stop();
    generation_failure_.clear();
    Q_EMIT pageGenerated();
    last_generation_ms_ = took_ms + clock.elapsed();
}

void PageBuilder::take_failure(const std::string& why, std::uint64_t version, qint64 took_ms) {
    QElapsedTimer clock;
    clock.start();
    // The last good page stays; the window shows why, standard error keeps a trace.
    page_version_ = version;
    if (up_to_date()) page_timer_.stop();
    generation_failure_ = failure_text(why);
    std::fprintf(stderr, "%s\n", generation_failure_.toUtf8().constData());
    Q_EMIT generationFailed(generation_failure_);
    last_generation_ms_ = took_ms + clock.elapsed();
}

bool PageBuilder::regenerate() {
    const std::uint64_t version = tree_version_;
    QElapsedTimer clock;
    clock.start();
    try {
        generate(next_page_, doc_.bricks(), doc_.root());
    } catch (const std::exception& e) {
        take_failure(e.what(), version, clock.elapsed());
        return false;
    }
    take_page(next_page_, version, clock.elapsed());
    return true;
}

void PageBuilder::start_run() {
    if (up_to_date() || running_) return;
    // Hooks talk to the extension host from this thread.
    if (!doc_.catalogue().extension_records().empty()) {
        doc_.take_released();  // no worker run to take them
        regenerate();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    running_ = true;
    worker_->start({tree_version_, doc_.tree().freeze(), std::make_shared<const Catalogue>(doc_.catalogue()),
                    std::move(next_page_), page_->size() + page_->size() / 8, doc_.take_released()});
    last_generation_ms_ = clock.elapsed();
}

void PageBuilder::finish_run(PageWorker::Result& result) {
    running_ = false;
    // A page of a tree no newer than the one shown (made here meanwhile) is
    // dropped; one of a tree that changed since is shown until the next run
    // catches up.
    if (result.version > page_version_) {
        if (result.failure.empty())
            take_page(result.page, result.version, last_generation_ms_);
        else
            take_failure(result.failure, result.version, last_generation_ms_);
    }
    keep_buffer(std::move(result.page));
    if (!up_to_date()) schedule_run();
}

const std::string& PageBuilder::page() {
    bring_page_up_to_date();
    return *page_;
}

const QString& PageBuilder::generation_failure() {
    bring_page_up_to_date();
    return generation_failure_;
}

void PageBuilder::page_out_of_date() {
    ++tree_version_;
    schedule_run();
}

void PageBuilder::schedule_run() {
    if (!running_ && !page_timer_.isActive()) page_timer_.start(last_generation_ms_ < QUICK_PAGE_MS ? AFTER_PAINT_MS : COALESCE_MS);
}

void PageBuilder::bring_page_up_to_date() {
    if (!up_to_date()) regenerate();
}

}  // namespace tovani
