#include "editor/recovery/recovery_journal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUndoStack>

#include "editor/document/document.h"
#include "editor/recovery/journal_file.h"
#include "editor/recovery/journal_name.h"
#include "editor/watchdog/watchdog.h"

namespace tovani {

namespace {

// A change waits this long, so a burst of typing is written once.
constexpr int WRITE_DELAY_MS = 500;
// After a failure (a full or read-only disk) the next try waits longer.
constexpr int RETRY_DELAY_MS = 5000;
constexpr int POLL_MS = 20;

// The child's whole life: write, then leave without running anything of the
// parent's (no exit handlers, no flushing of the parent's buffers). A
// failure's reason goes back through `report`.
[[noreturn]] void write_in_child(const std::string& path, const BrickReader& bricks, const Brick& root,
                                 const std::string& project_file, int report) {
    int status = 0;
    try {
        write_journal_file(path, bricks, root, project_file);
    } catch (const std::exception& e) {
        const std::string why = e.what();
        if (report >= 0 && ::write(report, why.data(), why.size()) < 0) status = 1;
        status = 1;
    } catch (...) {
        status = 1;
    }
    _exit(status);
}

// "写不了文件：PATH（磁盘已满）" -> "自动保存失败：磁盘已满，请先保存工程".
QString warning_for(const QString& failure) {
    const qsizetype open = failure.lastIndexOf(QStringLiteral("（"));
    const qsizetype close = failure.lastIndexOf(QStringLiteral("）"));
    if (open < 0 || close <= open) return QStringLiteral("自动保存失败，请先保存工程");
    return QStringLiteral("自动保存失败：%1，请先保存工程").arg(failure.mid(open + 1, close - open - 1));
}

QString read_all(int fd) {
    QByteArray bytes;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return QString::fromUtf8(bytes);
}

}  // namespace

QString RecoveryJournal::default_folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

RecoveryJournal::RecoveryJournal(Document& doc, const QString& folder, QObject* parent)
    : QObject(parent), doc_(doc), folder_(folder) {
    QDir().mkpath(folder_);
    take_own_file();

    delay_.setSingleShot(true);
    delay_.setInterval(WRITE_DELAY_MS);
    connect(&delay_, &QTimer::timeout, this, &RecoveryJournal::start_write);
    poll_.setInterval(POLL_MS);
    connect(&poll_, &QTimer::timeout, this, &RecoveryJournal::poll_writer);

    connect(&doc_, &Document::treeChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::propertyChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::foldChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::commentChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::disabledChanged, this, &RecoveryJournal::changed);
    connect(&doc_, &Document::modifiedChanged, this, &RecoveryJournal::changed);
    QUndoStack* history = doc_.undo_stack();
    connect(history, &QUndoStack::cleanChanged, this, [this, history](bool clean) {
        if (clean) saved_at(history->index());
    });
    connect(history, &QUndoStack::indexChanged, this, &RecoveryJournal::history_moved);
    if (doc_.is_modified()) write_soon();
}

RecoveryJournal::~RecoveryJournal() {
    if (writer_ > 0) waitpid(writer_, nullptr, 0);
    if (writer_pipe_ >= 0) ::close(writer_pipe_);
}

void RecoveryJournal::take_own_file() {
    static int files_taken = 0;
    // Named after this editor, so that no other one takes it for a dead editor's.
    const std::string name = journal_file_name(this_process(), QDateTime::currentMSecsSinceEpoch(), files_taken++,
                                               suffix().toStdString());
    path_ = QDir(folder_).filePath(QString::fromStdString(name));
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // stale only when its editor is gone
    lock_->tryLock(0);
}

void RecoveryJournal::adopt(const QString& path, std::unique_ptr<QLockFile> lock, const QString& project_file) {
    remove_file();
    project_file_ = project_file;
    // The file takes this editor's name: the name of the dead one would let
    // a third editor take it while this one writes it.
    take_own_file();
    if (lock_->isLocked() && QFile::rename(path, path_)) {
        lock->unlock();
    } else {
        lock_ = std::move(lock);
        path_ = path;
    }
    changed();
}

void RecoveryJournal::set_project_file(const QString& path) {
    // Whole, so that the next start finds it from whatever folder it runs in.
    const QString whole = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (project_file_ == whole) return;
    project_file_ = whole;
    if (doc_.is_modified()) write_soon();
}

void RecoveryJournal::changed() {
    if (doc_.is_modified()) {
        remove_after_write_ = false;
        write_soon();
    } else {
        // Saved, opened or undone back to what is on disk: nothing to recover.
        delay_.stop();
        dirty_ = false;
        set_trouble(QString());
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
    const std::string project_file = project_file_.toStdString();
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
    const pid_t pid = fork();
    // The child has the tree as it is now, in a copy of the editor's memory.
    if (pid == 0) write_in_child(path, doc_.bricks(), doc_.root(), project_file, report[1]);
    if (report[1] >= 0) ::close(report[1]);
    last_snapshot_ms_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (pid < 0) {
        // No process to spare: write here, late rather than never.
        if (report[0] >= 0) ::close(report[0]);
        write_now();
        return;
    }
    writer_ = pid;
    writer_pipe_ = report[0];
    // The child finishes its file even when this editor is ended meanwhile.
    set_unsaved_work_kept(true);
    poll_.start();
}

void RecoveryJournal::poll_writer() {
    if (writer_ <= 0) return poll_.stop();
    finish_writer(false);
}

void RecoveryJournal::finish_writer(bool wait) {
    int status = 0;
    const pid_t done = waitpid(writer_, &status, wait ? 0 : WNOHANG);
    if (done == 0) return;
    writer_ = 0;
    poll_.stop();
    QString failure;
    if (writer_pipe_ >= 0) {
        failure = read_all(writer_pipe_);
        ::close(writer_pipe_);
        writer_pipe_ = -1;
    }
    const bool ok = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (remove_after_write_) {
        remove_after_write_ = false;
        remove_file();
        return;
    }
    tell_watchdog();
    if (ok) {
        delay_.setInterval(WRITE_DELAY_MS);
        set_trouble(QString());
        Q_EMIT written();
    } else if (doc_.is_modified()) {
        set_trouble(warning_for(failure));
        delay_.setInterval(RETRY_DELAY_MS);
        dirty_ = true;
    }
    if (dirty_ && !wait) delay_.start();
}

void RecoveryJournal::write_now() {
    if (writer_ > 0) finish_writer(true);
    delay_.stop();
    dirty_ = false;
    if (!doc_.is_modified()) return remove_file();
    try {
        write_journal_file(path_.toStdString(), doc_.bricks(), doc_.root(), project_file_.toStdString());
        set_trouble(QString());
        tell_watchdog();
        Q_EMIT written();
    } catch (const std::exception& e) {
        // The journal is a safety net; a failure to write it must not stop the
        // editor, but the user must see it.
        set_trouble(warning_for(QString::fromUtf8(e.what())));
    }
}

void RecoveryJournal::close() {
    write_now();
    if (doc_.is_modified()) return;
    remove_file();
    // The editor ends without tearing down: let go of the lock file now.
    lock_->unlock();
}

bool RecoveryJournal::keep_replaced_work() {
    if (!doc_.is_modified()) return false;
    // Whatever an earlier write holds is older than the tree about to go.
    if (writer_ > 0) finish_writer(true);
    remove_after_write_ = false;
    dirty_ = true;
    delay_.stop();
    start_write();  // this file now gets the tree about to go, and stays
    kept_.push_back({path_, std::move(lock_), doc_.undo_stack()->index()});
    take_own_file();
    tell_watchdog();
    return true;
}

QStringList RecoveryJournal::kept_files() const {
    QStringList paths;
    for (const Kept& kept : kept_) paths << kept.path;
    return paths;
}

void RecoveryJournal::saved_at(int undo_index) {
    // The kept work was undone to and saved: it is on disk now.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->undo_index != undo_index) {
            ++it;
            continue;
        }
        if (writer_ > 0) finish_writer(true);  // it may still be writing this file
        QFile::remove(it->path);
        it->lock->unlock();
        it = kept_.erase(it);
    }
    tell_watchdog();
}

void RecoveryJournal::history_moved(int undo_index) {
    // Below the kept tree, a new step would change what that place of the
    // history holds: the file stays for the next start to offer.
    for (Kept& kept : kept_)
        if (undo_index < kept.undo_index) kept.undo_index = -1;
}

void RecoveryJournal::set_trouble(const QString& warning) {
    if (trouble_ == warning) return;
    trouble_ = warning;
    Q_EMIT troubleChanged(trouble_);
}

void RecoveryJournal::tell_watchdog() const {
    set_unsaved_work_kept(!kept_.empty() || (doc_.is_modified() && QFile::exists(path_)));
}

void RecoveryJournal::remove_file() {
    QFile::remove(path_);
    tell_watchdog();
}

}  // namespace tovani
