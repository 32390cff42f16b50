#pragma once
// Housekeeping of the recovery folder. At start: temporary files of writes
// that were killed and lock files whose journal is gone are removed, and so
// are journals set aside more than DECLINED_DAYS ago. A journal the user
// declines is not deleted but moved to "declined/" beside the journals.

#include <QDateTime>
#include <QString>

namespace tovani {

inline constexpr int DECLINED_DAYS = 30;

// Where declined journals wait before they are removed.
QString declined_folder(const QString& folder);

// The tidying at start; `now` is the clock of the ageing.
void tidy_recovery_folder(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// Moves the journal at `path` into the declined folder (its age counts from
// now). False when it cannot be moved; it then stays where it is.
bool set_journal_aside(const QString& path);

}  // namespace tovani
