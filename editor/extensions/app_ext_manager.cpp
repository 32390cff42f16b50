#include "editor/core/app.h"
#include "editor/extensions/extension_panel.h"

namespace tovani {

// "🧩 扩展" and the panel's back button: the extension panel does the work.
void App::_show_ext_manager() { ExtensionPanel::of(*this)._show_ext_manager(); }

}  // namespace tovani
