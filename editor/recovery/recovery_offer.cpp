#include "editor/recovery/recovery_offer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "editor/document/document.h"
#include "editor/projects/project_file.h"
#include "editor/recovery/recovery_journal.h"
#include "editor/ui/dialogs.h"

namespace tovani {

namespace {

struct Orphan {
    QFileInfo file;
    std::unique_ptr<QLockFile> lock;  // held while we decide
};

// Journal files whose editor is gone, newest first. Taking the lock is what
// proves it: a running editor holds its own.
std::vector<Orphan> orphans(const RecoveryJournal& journal) {
    std::vector<Orphan> found;
    const QDir folder(journal.folder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*") + RecoveryJournal::suffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (file.absoluteFilePath() == QFileInfo(journal.path()).absoluteFilePath()) continue;
        auto lock = std::make_unique<QLockFile>(file.absoluteFilePath() + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;  // another editor's, alive
        found.push_back({file, std::move(lock)});
    }
    return found;
}

void forget(Orphan& orphan) {
    QFile::remove(orphan.file.absoluteFilePath());
    orphan.lock->unlock();  // removes the lock file
}

}  // namespace

bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent) {
    std::vector<Orphan> found = orphans(journal);
    // Files that cannot be read first, each with its message: never deleted
    // silently, kept aside under a name that is not offered again.
    std::vector<std::pair<Orphan*, BrickPtr>> readable;
    for (Orphan& orphan : found) {
        const QString path = orphan.file.absoluteFilePath();
        try {
            readable.emplace_back(&orphan, read_project_file(doc.catalogue(), path.toStdString()));
        } catch (const std::exception& e) {
            const QString aside = path + QStringLiteral(".unreadable-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QFile::rename(path, aside);
            orphan.lock->unlock();
            dialogs.error(parent, QStringLiteral("恢复失败"),
                          QStringLiteral("有一份没有保存的作品读不出来，已经把它放在：\n%1\n\n%2")
                              .arg(aside, QString::fromUtf8(e.what())));
        }
    }
    // Then the others, newest first, one question each.
    for (auto& [orphan, tree] : readable) {
        const QString when = orphan->file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!dialogs.question(parent, QStringLiteral("恢复作品"),
                              QString::fromUtf8(RECOVERY_QUESTION) + QStringLiteral("\n（%1 的作品）").arg(when),
                              true)) {
            forget(*orphan);
            continue;
        }
        doc.replace_root(std::move(tree), QStringLiteral("恢复作品"));
        journal.adopt(orphan->file.absoluteFilePath(), std::move(orphan->lock));
        return true;  // the others wait for the next start
    }
    return false;
}

}  // namespace tovani
