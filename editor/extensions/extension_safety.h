#pragma once
// The safety question asked before any extension is loaded.

#include <QString>

class QWidget;

namespace tovani {

class Dialogs;

// "你即将加载一个扩展。…来源：<source>…", saying what the sandbox keeps the
// extension from (`files_fenced`: whether this computer fences files in);
// true when the user trusts it.
bool confirm_extension_safety(Dialogs& dialogs, QWidget* parent, const QString& source, bool files_fenced);

}  // namespace tovani
