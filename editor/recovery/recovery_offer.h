#pragma once
// At start: the work that earlier editors left unsaved. The folder is tidied
// first (recovery_folder.h). Every journal file of the recovery folder whose
// editor is gone (the editor its name names has ended, and its lock is stale
// or missing) is read; files that cannot be read are moved aside with a
// message. Work with blocks of an extension that is not loaded first offers
// the remembered extension for loading; what stays unknown is offered all
// the same, with a note, and kept as it is. The others are offered newest
// first, one question each, which names the work (when, its first heading or
// text, how many bricks) and its project file. "是" (the default, so Return)
// restores that tree as unsaved work and the journal continues in its file,
// with its project file; "否" moves it to the declined folder. After a
// restore the remaining files wait for the next start. A folder that takes
// no lock file (read-only, full) still has its journals offered, read as
// they are.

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

// Returns whether a tree was restored; the journal then knows the restored
// work's project file (RecoveryJournal::project_file). Without
// `load_missing`, work with unknown block types is offered as it is.
bool offer_recovery(Document& doc, RecoveryJournal& journal, Dialogs& dialogs, QWidget* parent,
                    const LoadMissingTypes& load_missing = {});

}  // namespace tovani
