#pragma once
// Loading one extension script from the window: its text is read or fetched,
// run in the extension host and its records registered, all behind the busy
// window. The extension panel (which the left pane hands it) and the
// remembered extensions share it.

#include <functional>
#include <string>

#include <QString>

#include "editor/views/extension_panel.h"

class QWidget;

namespace tovani {

class Extensions;

// `script` gives the source text while the busy window says `first_words`;
// then the window says "正在加载扩展…". What registers before a failure stays
// (the catalogue announces it); the failure is thrown. Returns the text.
std::string load_extension_behind_busy_window(Extensions& extensions, QWidget* parent, const QString& first_words,
                                              const std::function<std::string()>& script, const std::string& source);

// That flow for `extensions`, as the extension panel takes it.
ExtensionLoader extension_loader(Extensions& extensions);

}  // namespace tovani
