// "💾 保存工程", "📂 打开工程" and "✨ 示例".
#include "editor/document/document.h"
#include "editor/page/page_builder.h"
#include "editor/window/remembered_load.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/unknown_types.h"
#include "editor/ui/dialogs.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/off_thread.h"
#include "editor/views/busy_window.h"
#include "editor/window/main_window.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <unistd.h>

namespace tovani {

namespace {

const QStringList PROJECT_FILTERS = {QStringLiteral("Tovani 工程 (*.brick)"), all_files_filter()};

// The project at `path` as a tree, read on a worker thread (the heartbeat
// goes on for a large file); throws why not.
DetachedSubtree read_behind_busy_window(QWidget* parent, Document& doc, const QString& path) {
    const BusyScope busy(parent, QStringLiteral("正在打开工程…"));
    const std::string file = path.toStdString();
    const BrickStore::BatchMaker bricks = doc.batch_maker();
    return doc.adopt(run_off_thread([&] { return read_project_file(doc.catalogue(), file, bricks); }));
}

}  // namespace

void MainWindow::write_project(const QString& path, const std::function<void()>& saved) {
    // One save at a time: a second waits for the first behind the busy window.
    wait_for_save();
    doc_->save_to(path, guarded([this, saved](const QString& failure) {
        end_note();
        if (failure.isEmpty()) return saved();
        // The user must learn that nothing was saved.
        dialogs_->error(this, QStringLiteral("保存失败"), QStringLiteral("工程没有保存：\n") + failure);
    }));
}

void MainWindow::wait_for_save() {
    if (!doc_->saving()) return;
    const BusyScope busy(this, QStringLiteral("正在保存工程…"));
    doc_->finish_saving();
}

void MainWindow::save_project() {
    const QString path =
        dialogs_->getSaveFileName(this, PROJECT_FILTERS, QStringLiteral("brick"), QStringLiteral("我的网页.brick"));
    if (path.isEmpty()) return;
    write_project(path, [this, path] {
        dialogs_->information(this, QStringLiteral("保存成功"), QStringLiteral("工程已保存到：\n") + path);
    });
}

void MainWindow::save() {
    if (current_file().isEmpty()) return save_project();
    write_project(current_file(), [this] {
        show_note(QStringLiteral("已保存 ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
}

void MainWindow::save_as() { save_project(); }

void MainWindow::open_project() {
    const QString path = dialogs_->getOpenFileName(this, PROJECT_FILTERS);
    if (!path.isEmpty()) open_path(path);
}

void MainWindow::open_path(const QString& path) {
    // A second try follows only when remembered extensions were loaded for it.
    for (bool first_try = true;; first_try = false) {
        try {
            // The whole file becomes a tree before anything of the current one
            // is touched; a large file is read behind a busy window.
            DetachedSubtree opened = read_behind_busy_window(this, *doc_, path);
            Q_EMIT replacingWork();
            // A tree whose page cannot be made is refused like an unreadable file.
            pages_->open_tree(std::move(opened), QStringLiteral("打开工程"));
            doc_->mark_clean();
            doc_->set_file_name(path);
            return;
        } catch (const std::exception& e) {
            // Blocks of an extension that is not loaded: load it if it is
            // remembered, else say which types, in plain words.
            const std::vector<std::string> types = unknown_block_types_in_file(doc_->catalogue(), path.toStdString());
            if (types.empty()) {
                dialogs_->error(this, QStringLiteral("打开失败"), QStringLiteral("读不了这个工程文件：\n") + QString::fromUtf8(e.what()));
                return;
            }
            const QString refusal = first_try ? load_extensions_for(types, *extensions_, *dialogs_, this)
                                              : QString::fromStdString(extension_blocks_message(types));
            if (refusal.isEmpty()) continue;
            dialogs_->error(this, QStringLiteral("打开失败"), refusal);
            return;
        }
    }
}

void MainWindow::resume_file(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || file.isRelative()) return;  // relative to what?
    // A save writes a new file beside the old one and renames it: the folder
    // must take new files too.
    const bool writable = file.isFile() && file.isWritable() &&
                          ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) == 0;
    if (writable) doc_->set_file_name(path);
}

// The built-in sample page replaces the tree, without asking (undo brings the work back).
void MainWindow::load_demo() {
    Q_EMIT replacingWork();
    auto builder = doc_->builder();
    doc_->replace_root(doc_->detached(build_demo_tree(builder, doc_->catalogue())), QStringLiteral("示例"));
    doc_->set_file_name(QString());
}

}  // namespace tovani
