// "✨ 示例": the built-in sample page replaces the tree, without asking.
#include "editor/core/app.h"
#include "editor/projects/demo_page.h"

namespace tovani {

void App::load_demo() {
    tree.replace_root(build_demo_tree());
    _refresh();
}

}  // namespace tovani
