#pragma once
// Before a project or a recovered journal opens: the block types it uses
// that no loaded extension defines are looked up among the remembered
// extensions (extension_memory.h). Each one that defines some of them is
// offered with the usual safety question naming where it first came from,
// and loaded behind the busy window when the user trusts it.

#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace tovani {

class Dialogs;
class Extensions;

// Empty when every type of `types` is known afterwards; otherwise the
// message for the user, naming the missing types and, when remembered, the
// extensions that define them.
QString load_extensions_for(const std::vector<std::string>& types, Extensions& extensions, Dialogs& dialogs,
                            QWidget* parent);

}  // namespace tovani
