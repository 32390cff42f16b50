// "💾 保存工程" and "📂 打开工程".
#include <QMainWindow>

#include "editor/core/app.h"
#include "editor/projects/project_file.h"

namespace tovani {

namespace {

const QStringList PROJECT_FILTERS = {QStringLiteral("Tovani 工程 (*.brick)"), all_files_filter()};

}  // namespace

void App::save_project() {
    const QString path =
        dialogs().getSaveFileName(root, PROJECT_FILTERS, QStringLiteral("brick"), QStringLiteral("我的网页.brick"));
    if (path.isEmpty()) return;
    try {
        write_project_file(path.toStdString(), *tree.root_brick());
    } catch (const std::exception& e) {
        // The user must learn that nothing was saved.
        dialogs().error(root, QStringLiteral("保存失败"),
                        QStringLiteral("工程没有保存：\n") + QString::fromUtf8(e.what()));
        return;
    }
    dialogs().information(root, QStringLiteral("保存成功"), QStringLiteral("工程已保存到：\n") + path);
}

void App::open_project() {
    const QString path = dialogs().getOpenFileName(root, PROJECT_FILTERS);
    if (path.isEmpty()) return;
    try {
        // The whole file becomes a tree before anything of the current one is touched.
        BrickPtr opened = read_project_file(path.toStdString());
        const BrickPtr previous_root = tree.root_brick();
        const BrickPtr previous_selection = tree.selected().shared_from_this();
        tree.replace_root(std::move(opened));
        try {
            _refresh();
        } catch (...) {
            // The opened tree cannot be shown: go back to the one the user had.
            tree.replace_root(previous_root);
            tree._select(*previous_selection);
            _refresh();
            throw;
        }
    } catch (const std::exception& e) {
        dialogs().error(root, QStringLiteral("打开失败"), QStringLiteral("读不了这个工程文件：\n") + QString::fromUtf8(e.what()));
    }
}

}  // namespace tovani
