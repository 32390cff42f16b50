#include "editor/recovery/recovery_offer.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <memory>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "editor/document/document.h"
#include "editor/projects/project_file.h"
#include "editor/projects/unknown_types.h"
#include "editor/recovery/journal_file.h"
#include "editor/recovery/journal_name.h"
#include "editor/recovery/recovery_folder.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/recovery/work_summary.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/off_thread.h"

namespace tovani {

namespace {

struct Orphan {
    QFileInfo file;
    std::unique_ptr<QLockFile> lock;  // held while we decide; null when it cannot be written
    QString no_lock_reason;           // why there is no lock
    BrickPtr tree;                    // once read
    QString project_file;             // the file the work belongs to, empty for none
    std::vector<std::string> missing_types;  // of extensions that are not loaded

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

// Journal files whose editor is gone, newest first. A journal whose file
// name names an editor that still runs is never taken, whatever its lock
// says (the folder may have taken no lock file, or it was removed). Else
// taking the lock is what proves it: a running editor holds its own. When
// the folder takes no new file (read-only, full), a lock that no live editor
// holds cannot be taken; such a journal is offered from what can be read of it.
std::vector<Orphan> orphans(const RecoveryJournal& journal) {
    std::vector<Orphan> found;
    const QDir folder(journal.folder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*") + RecoveryJournal::suffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (file.absoluteFilePath() == QFileInfo(journal.path()).absoluteFilePath()) continue;
        if (journal_writer(file.fileName().toStdString()) == JournalWriter::Running) continue;
        auto lock = std::make_unique<QLockFile>(file.absoluteFilePath() + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            found.push_back({file, std::move(lock), QString(), nullptr, QString(), {}});
            continue;
        }
        if (lock->error() == QLockFile::LockFailedError && held_by_live_editor(*lock)) continue;
        found.push_back({file, nullptr, why_not_writable(journal.folder()), nullptr, QString(), {}});
    }
    return found;
}

// "16:07" for today, else with the day.
QString when_of(const QDateTime& time) {
    const bool today = time.date() == QDate::currentDate();
    return time.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "card、star" (the first few).
QString type_list(const std::vector<std::string>& types) {
    constexpr std::size_t SHOWN = 5;
    QStringList names;
    for (std::size_t i = 0; i < types.size() && i < SHOWN; ++i) names << QString::fromStdString(types[i]);
    return names.join(QStringLiteral("、")) + (types.size() > SHOWN ? QStringLiteral(" 等") : QString());
}

QString question_for(const Orphan& orphan, const Catalogue& catalogue) {
    QString text = QString::fromUtf8(RECOVERY_QUESTION) +
                   QStringLiteral("\n（%1 的作品：%2）")
                       .arg(when_of(orphan.file.lastModified()),
                            QString::fromStdString(work_summary(catalogue, *orphan.tree)));
    if (!orphan.project_file.isEmpty())
        text += QStringLiteral("\n工程文件：%1").arg(QDir::toNativeSeparators(orphan.project_file));
    if (!orphan.missing_types.empty())
        text += QStringLiteral("\n\n这份作品用到了扩展积木：%1，定义它们的扩展现在没有加载。恢复以后这些积木原样留着，"
                               "只是不会出现在网页里；在「🧩 扩展」里加载那个扩展，它们就又能用了。")
                    .arg(type_list(orphan.missing_types));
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

// A journal that cannot be read: kept aside under a name that is not offered
// again. Never deleted silently.
void report_unreadable(Orphan& orphan, const std::exception& e, Dialogs& dialogs, QWidget* parent) {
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
BrickPtr read_journal(const Catalogue& catalogue, const std::string& path, UnknownTypes unknown) {
    return run_off_thread([&] { return read_project_file(catalogue, path, unknown); });
}

// Reads the orphan's tree. Blocks of extensions that are not loaded: the
// remembered ones are offered for loading first; what stays unknown is kept
// as it is in the file. Throws what makes the journal unreadable.
void read_orphan(Orphan& orphan, const Catalogue& catalogue, const LoadMissingTypes& load_missing) {
    const std::string path = orphan.file.absoluteFilePath().toStdString();
    orphan.project_file = QString::fromStdString(remembered_project_file(path));
    try {
        orphan.tree = read_journal(catalogue, path, UnknownTypes::Refuse);
        return;
    } catch (const std::exception&) {
        const std::vector<std::string> types = unknown_block_types_in_file(catalogue, path);
        if (types.empty()) throw;
        if (load_missing && load_missing(types).isEmpty()) {
            try {
                orphan.tree = read_journal(catalogue, path, UnknownTypes::Refuse);
                return;
            } catch (const std::exception&) {
                // Still unknown ones: kept as they are, below.
            }
        }
    }
    orphan.tree = read_journal(catalogue, path, UnknownTypes::Keep);
    orphan.missing_types = unknown_block_types_in_file(catalogue, path);
}

}  // namespace

bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent,
                    const LoadMissingTypes& load_missing) {
    tidy_recovery_folder(journal.folder());
    std::vector<Orphan> found = orphans(journal);
    // Files that cannot be read first, each with its message.
    std::vector<Orphan*> readable;
    for (Orphan& orphan : found) {
        try {
            read_orphan(orphan, doc.catalogue(), load_missing);
            readable.push_back(&orphan);
        } catch (const std::exception& e) {
            report_unreadable(orphan, e, dialogs, parent);
        }
    }
    // Then the others, newest first, one question each.
    for (Orphan* orphan : readable) {
        if (!dialogs.question(parent, QStringLiteral("恢复作品"), question_for(*orphan, doc.catalogue()), true)) {
            // Set aside, not deleted; without a lock the folder takes no change.
            if (orphan->lock && set_journal_aside(orphan->file.absoluteFilePath())) orphan->let_go();
            continue;
        }
        doc.replace_root(std::move(orphan->tree), QStringLiteral("恢复作品"));
        // Without its lock the file cannot become this editor's journal; it
        // stays for the next start and the journal tries a file of its own.
        if (orphan->lock)
            journal.adopt(orphan->file.absoluteFilePath(), std::move(orphan->lock), orphan->project_file);
        else
            journal.set_project_file(orphan->project_file);
        return true;  // the others wait for the next start
    }
    return false;
}

}  // namespace tovani
