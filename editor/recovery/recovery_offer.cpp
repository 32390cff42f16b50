#include "editor/recovery/recovery_offer.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "editor/document/document.h"
#include "editor/projects/project_file.h"
#include "editor/projects/unknown_types.h"
#include "editor/recovery/recovery_folder.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/off_thread.h"

namespace tovani {

namespace {

struct Orphan {
    QFileInfo file;
    std::unique_ptr<QLockFile> lock;  // held while we decide; null when it cannot be written
    QString no_lock_reason;           // why there is no lock

    void let_go() {
        if (lock) lock->unlock();  // removes the lock file
    }
};

bool held_by_live_editor(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString why_not_writable(const QString& folder) {
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        if (errno == EROFS) return QStringLiteral("磁盘是只读的");
        if (errno == EACCES || errno == EPERM) return QStringLiteral("没有写入的权限");
    }
    return QStringLiteral("磁盘可能满了");
}

// Journal files whose editor is gone, newest first. Taking the lock is what
// proves it: a running editor holds its own. When the folder takes no new
// file (read-only, full), a lock that no live editor holds cannot be taken;
// such a journal is offered from what can be read of it.
std::vector<Orphan> orphans(const RecoveryJournal& journal) {
    std::vector<Orphan> found;
    const QDir folder(journal.folder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*") + RecoveryJournal::suffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (file.absoluteFilePath() == QFileInfo(journal.path()).absoluteFilePath()) continue;
        auto lock = std::make_unique<QLockFile>(file.absoluteFilePath() + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            found.push_back({file, std::move(lock), QString()});
            continue;
        }
        if (lock->error() == QLockFile::LockFailedError && held_by_live_editor(*lock)) continue;
        found.push_back({file, nullptr, why_not_writable(journal.folder())});
    }
    return found;
}

QString question_for(const Orphan& orphan) {
    const QString when = orphan.file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QString text = QString::fromUtf8(RECOVERY_QUESTION) + QStringLiteral("\n（%1 的作品）").arg(when);
    if (orphan.lock) {
        text += QStringLiteral("\n\n选「否」：这份作品不会马上删掉，而是移到下面的文件夹里留 %1 天：\n%2")
                    .arg(DECLINED_DAYS)
                    .arg(QDir::toNativeSeparators(declined_folder(orphan.file.absolutePath())));
    } else {
        text += QStringLiteral("\n\n恢复文件夹现在写不进去（%1），没法给这份作品加锁，只能从它的只读副本恢复；"
                               "恢复以后请先保存工程。\n选「否」：它留在原处，下次启动时再问。")
                    .arg(orphan.no_lock_reason);
    }
    return text;
}

// A journal that cannot be read now. Work with extension blocks stays where
// it is, to be offered again once the extension is loaded; anything else is
// kept aside under a name that is not offered again. Never deleted silently.
void report_unreadable(Orphan& orphan, const QString& extension_refusal, const std::exception& e, Dialogs& dialogs,
                       QWidget* parent) {
    if (!extension_refusal.isEmpty()) {
        orphan.let_go();
        dialogs.error(parent, QStringLiteral("恢复失败"),
                      QStringLiteral("有一份没有保存的作品现在恢复不了，它会一直留着，下次启动时再问。\n\n") +
                          extension_refusal);
        return;
    }
    const QString path = orphan.file.absoluteFilePath();
    const QString aside = path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool moved = QFile::rename(path, aside);
    orphan.let_go();
    dialogs.error(parent, QStringLiteral("恢复失败"),
                  QStringLiteral("有一份没有保存的作品读不出来，已经把它放在：\n%1\n\n%2")
                      .arg(moved ? aside : path, QString::fromUtf8(e.what())));
}

// A journal of a large page takes a while to read: the heartbeat goes on meanwhile.
BrickPtr read_journal(const Catalogue& catalogue, const std::string& path) {
    return run_off_thread([&] { return read_project_file(catalogue, path); });
}

}  // namespace

bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent,
                    const LoadMissingTypes& load_missing) {
    tidy_recovery_folder(journal.folder());
    std::vector<Orphan> found = orphans(journal);
    // Files that cannot be read first, each with its message.
    std::vector<std::pair<Orphan*, BrickPtr>> readable;
    for (Orphan& orphan : found) {
        const std::string path = orphan.file.absoluteFilePath().toStdString();
        try {
            readable.emplace_back(&orphan, read_journal(doc.catalogue(), path));
            continue;
        } catch (const std::exception& e) {
            const std::vector<std::string> types = unknown_block_types_in_file(doc.catalogue(), path);
            if (types.empty()) {
                report_unreadable(orphan, QString(), e, dialogs, parent);
                continue;
            }
            QString refusal = load_missing ? load_missing(types) : QString::fromStdString(extension_blocks_message(types));
            if (refusal.isEmpty()) {
                try {
                    readable.emplace_back(&orphan, read_journal(doc.catalogue(), path));
                    continue;
                } catch (const std::exception&) {
                    refusal = QString::fromStdString(extension_blocks_message(unknown_block_types_in_file(doc.catalogue(), path)));
                }
            }
            report_unreadable(orphan, refusal, e, dialogs, parent);
        }
    }
    // Then the others, newest first, one question each.
    for (auto& [orphan, tree] : readable) {
        if (!dialogs.question(parent, QStringLiteral("恢复作品"), question_for(*orphan), true)) {
            // Set aside, not deleted; without a lock the folder takes no change.
            if (orphan->lock && set_journal_aside(orphan->file.absoluteFilePath())) orphan->let_go();
            continue;
        }
        doc.replace_root(std::move(tree), QStringLiteral("恢复作品"));
        // Without its lock the file cannot become this editor's journal; it
        // stays for the next start and the journal tries a file of its own.
        if (orphan->lock) journal.adopt(orphan->file.absoluteFilePath(), std::move(orphan->lock));
        return true;  // the others wait for the next start
    }
    return false;
}

}  // namespace tovani
