#pragma once
// The page builder: the generated page follows the document. It watches the
// document's changes, generates the page of the current tree, and owns what
// generation needs: its scheduling, its worker thread, its buffers and the
// time extension hooks may take.
//
// After each change the page is out of date and is generated again a frame
// later, once the change is painted, so the steps of one burst share one
// run. The
// run works on a frozen copy of the tree on a worker thread, so typing into
// a large page never waits for its page; a change that comes meanwhile is
// generated once the run is done, and the last page made is always the
// current tree's. Pages with extension bricks are made on the interface
// thread, where their hooks reach the extension host. A page whose showing
// is slow waits a little longer, gathering the changes of a burst. Reading
// the page or its failure brings it up to date first, so whoever reads it
// gets the page of the current tree.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>

#include "editor/core/detached_subtree.h"
#include "editor/page/page_worker.h"

namespace tovani {

class Document;

class PageBuilder : public QObject {
    Q_OBJECT

public:
    // Builds the page of `doc`, which must outlive the builder.
    explicit PageBuilder(Document& doc, QObject* parent = nullptr);
    ~PageBuilder() override;

    // The page of the current tree, or the last one that generated without
    // failure when the current tree's failed.
    const std::string& page();
    // The same page, shared: a view may keep it while it reads it elsewhere.
    std::shared_ptr<const std::string> shared_page() const { return page_; }
    // Why the current tree's page failed; empty when it generated.
    const QString& generation_failure();
    // The same two without bringing them up to date: what pageGenerated and
    // generationFailed announced last, which may trail the tree by the
    // changes of a run still in progress.
    const std::string& last_page() const { return *page_; }
    const QString& last_failure() const { return generation_failure_; }
    // Whether those are of the current tree.
    bool up_to_date() const { return page_version_ == tree_version_; }
    // Whether a run is going on on the worker.
    bool generating() const { return running_; }

    // Generates the page now (after the extensions changed, before a
    // preview). False when it failed; the last good page stays and
    // generationFailed tells why.
    bool regenerate();

    // Replaces the document's tree with an opened one as one step named
    // `step`, and makes its page. With extension hooks, which may refuse a
    // tree, the page comes first: when it fails this throws that failure and
    // changes nothing. Without them the tree opens at once and its page is
    // made on the worker, as after any change.
    void open_tree(DetachedSubtree root, const QString& step);

    // Extension hooks stop a second before the watchdog would take the
    // interface for stalled, counted from this heartbeat. Without one they
    // keep their own budget alone.
    void set_heartbeat(const std::atomic<double>* heartbeat) { heartbeat_ = heartbeat; }

Q_SIGNALS:
    void pageGenerated();
    void generationFailed(const QString& message);

private:
    // One run into `page` on this thread; throws its failure.
    void generate(std::string& page, const BrickReader& bricks, const Brick& root) const;
    // The tree changed: the page follows on a later turn of the event loop.
    void page_out_of_date();
    void bring_page_up_to_date();
    // Starts a run for the current tree: on the worker, or here when the
    // page has extension hooks to run.
    void start_run();
    void finish_run(PageWorker::Result& result);
    void schedule_run();
    // `fresh` (a run that just succeeded for `version`) becomes the page;
    // its buffer takes the old one.
    void take_page(std::string& fresh, std::uint64_t version, qint64 took_ms);
    void take_failure(const std::string& why, std::uint64_t version, qint64 took_ms);
    // A buffer a run is done with: kept for the next run, or freed on the worker.
    void keep_buffer(std::string old_page);

    Document& doc_;
    // The page shown; its memory becomes the next run's when nobody else holds it.
    std::shared_ptr<std::string> page_ = std::make_shared<std::string>();
    std::string next_page_;  // the run's buffer
    QString generation_failure_;
    // Each change counts; the page and its failure are of page_version_.
    std::uint64_t tree_version_ = 0;
    std::uint64_t page_version_ = 0;
    bool running_ = false;  // the worker has a run
    QTimer page_timer_;
    qint64 last_generation_ms_ = 0;  // what the last run and its page held the interface
    const std::atomic<double>* heartbeat_ = nullptr;
    std::unique_ptr<PageWorker> worker_;
};

}  // namespace tovani
