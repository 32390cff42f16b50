#pragma once
// At start: the work that earlier editors left unsaved. The folder is tidied
// first (recovery_folder.h). Every journal file of the recovery folder whose
// editor is gone (its lock is stale or missing) is read; files that cannot be
// read get a message (work with blocks of an extension that is not loaded
// stays to be offered again, other files are moved aside), the others are
// offered newest first, one question each. "是" (the default, so Return)
// restores that tree as unsaved work and the journal continues in its file;
// "否" moves it to the declined folder. After a restore the remaining files
// wait for the next start. A folder that takes no lock file (read-only,
// full) still has its journals offered, read as they are.

class QWidget;

namespace tovani {

class Dialogs;
class Document;
class RecoveryJournal;

inline constexpr const char* RECOVERY_QUESTION = "上次没有保存的作品还在，要恢复吗？";

// Returns whether a tree was restored.
bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent);

}  // namespace tovani
