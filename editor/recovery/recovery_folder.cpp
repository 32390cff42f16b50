#include "editor/recovery/recovery_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "editor/projects/stale_temp_files.h"

namespace tovani {

QString declined_folder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("declined")); }

void tidy_recovery_folder(const QString& folder, const QDateTime& now) {
    remove_all_stale_temp_files(QDir(folder).absolutePath().toStdString());

    // A lock without its journal: the editor that held it ended before it
    // had anything to write, or was killed at the moment it removed the file.
    const QDir dir(folder);
    for (const QFileInfo& lock_file : dir.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString journal = lock_file.absoluteFilePath().chopped(5);
        if (QFile::exists(journal)) continue;  // offered, with its lock
        QLockFile lock(lock_file.absoluteFilePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) lock.unlock();  // a running editor's stays
    }

    const QDir declined(declined_folder(folder));
    const QDateTime oldest = now.addDays(-DECLINED_DAYS);
    for (const QFileInfo& file : declined.entryInfoList(QDir::Files | QDir::Hidden))
        if (file.lastModified() < oldest) QFile::remove(file.absoluteFilePath());
}

bool set_journal_aside(const QString& path) {
    const QFileInfo journal(path);
    const QString aside_folder = declined_folder(journal.absolutePath());
    if (!QDir().mkpath(aside_folder)) return false;
    const QString aside = QDir(aside_folder).filePath(journal.fileName());
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) return false;
    QFile moved(aside);
    if (moved.open(QIODevice::ReadWrite))
        moved.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return true;
}

}  // namespace tovani
