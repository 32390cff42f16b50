#pragma once
// At start: the work that earlier editors left unsaved. Every journal file of
// the recovery folder whose editor is gone (its lock is stale or missing) is
// read; files that cannot be read are moved aside with a message, the others
// are offered newest first, one question each. "是" (the default, so Return)
// restores that tree as unsaved work and the journal continues in its file;
// "否" deletes it. After a restore the remaining files wait for the next start.

class QWidget;

namespace tovani {

class Dialogs;
class Document;
class RecoveryJournal;

inline constexpr const char* RECOVERY_QUESTION = "上次没有保存的作品还在，要恢复吗？";

// Returns whether a tree was restored.
bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent);

}  // namespace tovani
