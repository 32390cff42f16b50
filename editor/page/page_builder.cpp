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
// A page that takes longer than this to generate and show waits for
// COALESCE_MS after a change, gathering what comes meanwhile (a word
// typed, a held arrow key) into one run; a quicker one follows at once.
constexpr qint64 QUICK_PAGE_MS = 8;
constexpr int COALESCE_MS = 100;
}  // namespace

PageBuilder::PageBuilder(Document& doc, QObject* parent) : QObject(parent), doc_(doc) {
    page_timer_.setSingleShot(true);
    connect(&page_timer_, &QTimer::timeout, this, &PageBuilder::bring_page_up_to_date);
    // Whatever changes the tree changes the page; the selection does not.
    connect(&doc_, &Document::treeChanged, this, &PageBuilder::page_out_of_date);
    connect(&doc_, &Document::propertyChanged, this, &PageBuilder::page_out_of_date);
    regenerate();
}

void PageBuilder::generate(std::string& page, const Brick& root) const {
    // The extension hooks of one run share one time budget, and stop a second
    // before the watchdog would take the interface for stalled.
    const double stamp = heartbeat_ ? heartbeat_->load(std::memory_order_relaxed) : 0.0;
    const python::HookRunScope hooks(stamp > 0 ? std::optional(STALL_LIMIT_SECONDS - 1.0 - (wall_clock_seconds() - stamp))
                                               : std::nullopt);
    generate_page_into(page, root, doc_.catalogue());
}

void PageBuilder::open_tree(BrickPtr root, const QString& step) {
    QElapsedTimer clock;
    clock.start();
    generate(next_page_, *root);  // a failure leaves everything as it was
    const qint64 took_ms = clock.elapsed();
    doc_.replace_root(std::move(root), step);
    take_page(next_page_, took_ms);
}

void PageBuilder::take_page(std::string& fresh, qint64 took_ms) {
    QElapsedTimer clock;
    clock.start();
    page_.swap(fresh);
    page_out_of_date_ = false;
    page_timer_.stop();
    generation_failure_.clear();
    Q_EMIT pageGenerated();
    last_generation_ms_ = took_ms + clock.elapsed();
}

bool PageBuilder::regenerate() {
    page_out_of_date_ = false;
    page_timer_.stop();
    QElapsedTimer clock;
    clock.start();
    try {
        generate(next_page_, *doc_.root_brick());
    } catch (const std::exception& e) {
        // The last good page stays; the window shows why, standard error keeps a trace.
        generation_failure_ = QStringLiteral("页面没有更新：") + QString::fromUtf8(e.what());
        std::fprintf(stderr, "%s\n", generation_failure_.toUtf8().constData());
        Q_EMIT generationFailed(generation_failure_);
        last_generation_ms_ = clock.elapsed();
        return false;
    }
    take_page(next_page_, clock.elapsed());
    return true;
}

const std::string& PageBuilder::page() {
    bring_page_up_to_date();
    return page_;
}

const QString& PageBuilder::generation_failure() {
    bring_page_up_to_date();
    return generation_failure_;
}

void PageBuilder::page_out_of_date() {
    page_out_of_date_ = true;
    if (!page_timer_.isActive()) page_timer_.start(last_generation_ms_ < QUICK_PAGE_MS ? 0 : COALESCE_MS);
}

void PageBuilder::bring_page_up_to_date() {
    if (page_out_of_date_) regenerate();
}

}  // namespace tovani
