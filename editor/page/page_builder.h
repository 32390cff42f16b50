#pragma once
// The page builder: the generated page follows the document. It watches the
// document's changes, generates the page of the current tree, and owns what
// generation needs: its scheduling, its buffers and the time extension hooks
// may take.
//
// After each change the page is out of date and is generated again on the
// next turn of the event loop, so the steps of one burst share one run. A
// page that is slow to generate waits a little longer: at 100,000 bricks
// each key typed into an entry would otherwise hold the interface for a
// whole generation. Reading the page or its failure brings it up to date
// first, so whoever reads it gets the page of the current tree.

#include <atomic>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>

#include "editor/core/brick.h"

namespace tovani {

class Document;

class PageBuilder : public QObject {
    Q_OBJECT

public:
    // Builds the page of `doc`, which must outlive the builder.
    explicit PageBuilder(Document& doc, QObject* parent = nullptr);

    // The page of the current tree, or the last one that generated without
    // failure when the current tree's failed.
    const std::string& page();
    // Why the current tree's page failed; empty when it generated.
    const QString& generation_failure();

    // Generates the page now (after the extensions changed, before a
    // preview). False when it failed; the last good page stays and
    // generationFailed tells why.
    bool regenerate();

    // Replaces the document's tree with an opened one as one step named
    // `step`, if its page generates; otherwise throws that failure and
    // changes nothing. The page made for the check is the page.
    void open_tree(BrickPtr root, const QString& step);

    // Extension hooks stop a second before the watchdog would take the
    // interface for stalled, counted from this heartbeat. Without one they
    // keep their own budget alone.
    void set_heartbeat(const std::atomic<double>* heartbeat) { heartbeat_ = heartbeat; }

Q_SIGNALS:
    void pageGenerated();
    void generationFailed(const QString& message);

private:
    // One run into `page`; throws its failure.
    void generate(std::string& page, const Brick& root) const;
    // The tree changed: the page follows on a later turn of the event loop.
    void page_out_of_date();
    void bring_page_up_to_date();
    // `fresh` (a run that just succeeded) becomes the page; its buffer takes the old one.
    void take_page(std::string& fresh, qint64 took_ms);

    Document& doc_;
    std::string page_;
    std::string next_page_;  // the run's buffer; it and page_ trade places when a run succeeds
    QString generation_failure_;
    bool page_out_of_date_ = false;
    QTimer page_timer_;
    qint64 last_generation_ms_ = 0;  // the last run and what the views did with its page
    const std::atomic<double>* heartbeat_ = nullptr;
};

}  // namespace tovani
