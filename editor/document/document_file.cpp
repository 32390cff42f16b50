// The document's project file: its name, and saving the page to it.
#include <QCoreApplication>
#include <QTimer>

#include "editor/document/document.h"
#include "editor/document/save_job.h"

namespace tovani {

namespace {
// Below this many bricks a save is a few milliseconds: it is written at once.
constexpr std::size_t SAVED_HERE = 20'000;
}  // namespace

void Document::set_file_name(const QString& path) {
    ++file_epoch_;
    if (file_name_ == path) return;
    file_name_ = path;
    Q_EMIT fileNameChanged(file_name_);
}

void Document::save_to(const QString& path, SaveDone done) {
    finish_saving();
    const std::uint64_t changes = changes_;
    const std::uint64_t file_epoch = file_epoch_;
    if (bricks().subtree_size(root_id(), SAVED_HERE + 1) <= SAVED_HERE) {
        const std::string failure = save_here(bricks(), root_id(), path.toStdString());
        save_ended(path, changes, file_epoch, done, failure);
        return;
    }
    if (!save_ticker_) {
        save_ticker_ = new QTimer(this);
        save_ticker_->setInterval(200);
        connect(save_ticker_, &QTimer::timeout, this, [this] {
            if (save_) Q_EMIT saveProgress(save_->percent());
        });
    }
    save_ = std::make_unique<SaveJob>(tree_.freeze(), root_id(), path.toStdString(), this,
                                      [this, path, changes, file_epoch, done](const std::string& failure) {
                                          save_.reset();
                                          save_ticker_->stop();
                                          save_ended(path, changes, file_epoch, done, failure);
                                      });
    save_ticker_->start();
    Q_EMIT saveProgress(0);
}

void Document::save_ended(const QString& path, std::uint64_t changes, std::uint64_t file_epoch, const SaveDone& done,
                          const std::string& failure) {
    if (failure.empty()) {
        // What was written is the page of the moment the save began: only
        // when nothing changed since is the page what is on disk.
        if (changes == changes_) mark_clean();
        // An open or a new page meanwhile took a file of its own.
        if (file_epoch == file_epoch_) set_file_name(path);
    }
    if (done) done(QString::fromStdString(failure));
}

void Document::finish_saving() {
    while (save_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace tovani
