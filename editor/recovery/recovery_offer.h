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

#include <functional>
#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace tovani {

class Dialogs;
class Document;
class RecoveryJournal;

inline constexpr const char* RECOVERY_QUESTION = "上次没有保存的作品还在，要恢复吗？";

// Loads extensions for block types that no loaded extension defines; returns
// the message for the user when some stay unknown (remembered_load.h).
using LoadMissingTypes = std::function<QString(const std::vector<std::string>& types)>;

// Returns whether a tree was restored. Without `load_missing`, work with
// unknown block types stays for the next start.
bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent,
                    const LoadMissingTypes& load_missing = {});

}  // namespace tovani
