#include "editor/recovery/recovery_journal.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include "editor/document/document.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"

namespace tovani {

namespace {

// A change waits this long, so a burst of typing is written once.
constexpr int WRITE_DELAY_MS = 500;
constexpr int POLL_MS = 20;

// The child's whole life: write, then leave without running anything of the
// parent's (no exit handlers, no flushing of the parent's buffers).
[[noreturn]] void write_in_child(const std::string& path, const Brick& root) {
    int status = 0;
    try {
        write_text_file_atomically(path, project_text(root));
    } catch (...) {
        status = 1;
    }
    _exit(status);
}

}  // namespace

QString RecoveryJournal::default_folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

RecoveryJournal::RecoveryJournal(Document& doc, const QString& folder, QObject* parent)
    : QObject(parent), doc_(doc), folder_(folder) {
    QDir().mkpath(folder_);
    const QString name = QStringLiteral("journal-%1-%2").arg(QCoreApplication::applicationPid()).arg(
        QDateTime::currentMSecsSinceEpoch());
    path_ = QDir(folder_).filePath(name + suffix());
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // stale only when its editor is gone
    lock_->tryLock(0);

    delay_.setSingleShot(true);
    delay_.setInterval(WRITE_DELAY_MS);
    connect(&delay_, &QTimer::timeout, this, &RecoveryJournal::start_write);
    poll_.setInterval(POLL_MS);
    connect(&poll_, &QTimer::timeout, this, &RecoveryJournal::poll_writer);

    connect(&doc_, &Document::treeChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::propertyChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::modifiedChanged, this, &RecoveryJournal::changed);
    if (doc_.is_modified()) write_soon();
}

RecoveryJournal::~RecoveryJournal() {
    if (writer_ > 0) waitpid(writer_, nullptr, 0);
}

void RecoveryJournal::adopt(const QString& path, std::unique_ptr<QLockFile> lock) {
    remove_file();
    lock_ = std::move(lock);
    path_ = path;
    changed();
}

void RecoveryJournal::changed() {
    if (doc_.is_modified()) {
        remove_after_write_ = false;
        write_soon();
    } else {
        // Saved, opened or undone back to what is on disk: nothing to recover.
        delay_.stop();
        dirty_ = false;
        if (writer_ > 0)
            remove_after_write_ = true;
        else
            remove_file();
    }
}

void RecoveryJournal::write_soon() {
    dirty_ = true;
    if (!delay_.isActive() && writer_ == 0) delay_.start();
}

void RecoveryJournal::start_write() {
    if (writer_ > 0 || !dirty_) return;
    dirty_ = false;
    QElapsedTimer timer;
    timer.start();
    const std::string path = path_.toStdString();
    const BrickPtr root = doc_.root_brick();
    const pid_t pid = fork();
    if (pid == 0) write_in_child(path, *root);
    last_snapshot_ms_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (pid < 0) {
        // No process to spare: write here, late rather than never.
        write_now();
        return;
    }
    writer_ = pid;
    poll_.start();
}

void RecoveryJournal::poll_writer() {
    if (writer_ <= 0) return poll_.stop();
    int status = 0;
    const pid_t done = waitpid(writer_, &status, WNOHANG);
    if (done == 0) return;
    writer_ = 0;
    poll_.stop();
    if (remove_after_write_) {
        remove_after_write_ = false;
        remove_file();
        return;
    }
    if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) Q_EMIT written();
    if (dirty_) delay_.start();
}

void RecoveryJournal::write_now() {
    if (writer_ > 0) {
        waitpid(writer_, nullptr, 0);
        writer_ = 0;
        poll_.stop();
    }
    delay_.stop();
    dirty_ = false;
    if (!doc_.is_modified()) return remove_file();
    try {
        write_text_file_atomically(path_.toStdString(), project_text(*doc_.root_brick()));
        Q_EMIT written();
    } catch (const std::exception&) {
        // The journal is a safety net; a failure to write it must not stop the editor.
    }
}

void RecoveryJournal::close() {
    write_now();
    if (doc_.is_modified()) return;
    remove_file();
    // The editor ends without tearing down: let go of the lock file now.
    lock_->unlock();
}

void RecoveryJournal::remove_file() { QFile::remove(path_); }

}  // namespace tovani
