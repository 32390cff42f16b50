#pragma once
// The recovery journal: while the page has unsaved changes, a copy of the
// tree in the project-file format sits in a file of its own in the user's
// data folder, written about half a second after a change. A save, an open
// that leaves the page clean, or a close with nothing unsaved removes it.
// After a crash, a kill or a close with unsaved work, the next start offers
// it back (see recovery_offer.h).
//
// Each running editor owns its file through a lock file beside it, so two
// editors never take each other's file, and the file of an editor that died
// is recognised by its stale lock. The file's name says which editor writes
// it (journal_name.h): where the folder took no lock file, a journal is still
// never taken from a running editor.
//
// When the work belongs to a project file, the journal remembers that file
// (journal_file.h), so that restored work is saved where it came from.
//
// Writing never holds the interface for the size of the page: the editor
// forks, and the child process, which sees the tree exactly as it was at the
// fork (copy-on-write), writes the file atomically and exits. The interface
// thread pays for the fork alone. A write that fails is reported (the child
// sends its reason through a pipe) and tried again every few seconds.
//
// When an open, the sample page or a clear replaces unsaved work, the journal keeps
// that work's file as it is (keep_replaced_work) and goes on in a new one.
// The kept file goes when the user undoes back to that work and saves it;
// otherwise the next start offers it.

#include <memory>
#include <vector>
#include <sys/types.h>

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tovani {

class Document;

class RecoveryJournal : public QObject {
    Q_OBJECT

public:
    // Journals `doc` into a new file of `folder` (made if missing).
    RecoveryJournal(Document& doc, const QString& folder, QObject* parent = nullptr);
    ~RecoveryJournal() override;

    // The editor's recovery folder in the user's data folder.
    static QString default_folder();
    // Journal files that end in this suffix; their locks add ".lock".
    static QString suffix() { return QStringLiteral(".brick"); }

    const QString& folder() const { return folder_; }
    const QString& path() const { return path_; }

    // Continues in a recovered file (its lock already held by `lock`)
    // instead of a file of its own: the file is renamed after this editor
    // (where the folder lets it) and nothing is removed until the page is
    // saved. `project_file` is the file the recovered work belongs to.
    void adopt(const QString& path, std::unique_ptr<QLockFile> lock, const QString& project_file = QString());

    // The project file the work belongs to (empty for none); written into the
    // journal with the next write.
    const QString& project_file() const { return project_file_; }
    void set_project_file(const QString& path);

    // Writes the journal now, on this thread, and waits for a write in
    // progress (at the close of the editor).
    void write_now();
    // Whether a write is under way; the time the last one took on the
    // interface thread, in milliseconds.
    bool writing() const { return writer_ > 0; }
    double last_snapshot_ms() const { return last_snapshot_ms_; }

    // At the close: removes the file when nothing is unsaved, else writes it.
    void close();

    // Call before an open, the sample page or a clear replaces the tree: unsaved
    // work is written to the journal's file, which stays as it is, and the
    // journal goes on in a new file. Returns whether there was work to keep.
    bool keep_replaced_work();
    // The files kept that way and still held by this editor.
    QStringList kept_files() const;

    // Why the journal cannot be written ("自动保存失败：…"), empty while it can.
    const QString& trouble() const { return trouble_; }

Q_SIGNALS:
    // A write finished and the file is complete.
    void written();
    // The journal began or stopped failing; `warning` is empty when it works again.
    void troubleChanged(const QString& warning);

private:
    struct Kept {
        QString path;
        std::unique_ptr<QLockFile> lock;
        int undo_index;  // where the undo history holds the same tree
    };

    void changed();
    void write_soon();
    void start_write();
    void poll_writer();
    // Waits for the child; reports its outcome.
    void finish_writer(bool wait);
    void remove_file();
    void take_own_file();
    void set_trouble(const QString& warning);
    void saved_at(int undo_index);
    void history_moved(int undo_index);
    void tell_watchdog() const;

    Document& doc_;
    QString folder_;
    QString path_;
    QString project_file_;
    std::unique_ptr<QLockFile> lock_;
    QTimer delay_;
    QTimer poll_;
    pid_t writer_ = 0;
    int writer_pipe_ = -1;  // the child's reason for a failure
    std::vector<Kept> kept_;
    QString trouble_;
    bool dirty_ = false;
    bool remove_after_write_ = false;
    double last_snapshot_ms_ = 0;
};

}  // namespace tovani
