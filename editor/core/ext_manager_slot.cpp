#include "editor/core/app.h"

namespace tovani {

// "🧩 扩展": switches the left pane between the palette and the extension
// panel. Until the extension panel exists the button does nothing; its
// implementation replaces this file.
void App::_show_ext_manager() {}

}  // namespace tovani
