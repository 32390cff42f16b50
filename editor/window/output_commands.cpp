// "▶ 浏览器预览" and "📤 导出网页": the generated page out of the editor.
#include <QDateTime>
#include <QDir>
#include <QUrl>

#include "editor/document/document.h"
#include "editor/page/page_builder.h"
#include "editor/projects/text_file.h"
#include "editor/ui/dialogs.h"
#include "editor/window/main_window.h"

namespace tovani {

// Regenerates first so that the browser gets the current tree; an empty page after that opens
// nothing.
void MainWindow::preview() {
    pages_->regenerate();
    const std::string& page = pages_->page();
    if (page.empty()) return;
    // A new file every time; the browser may still be reading the last one.
    const QString name = QStringLiteral("tovani_%1.html").arg(QDateTime::currentMSecsSinceEpoch());
    // Goes in the system temporary folder, under a name made from the milliseconds since the
    // epoch.
    const QString path = QDir(QDir::tempPath()).filePath(name);
    write_text_file_atomically(path.toStdString(), page);
    // The file is written either way; when no browser opens, the path is shown so the user can
    // open it by hand.
    if (!dialogs_->openUrl(QUrl::fromLocalFile(path)))
        dialogs_->information(this, QStringLiteral("无法打开浏览器"),
                              QStringLiteral("没能打开浏览器。网页已经写到：\n%1\n可以用浏览器手动打开这个文件。").arg(path));
}

void MainWindow::export_html() {
    // Unlike preview, export takes the page as last generated and does not regenerate it; an empty
    // page means no save dialog is shown.
    const std::string& page = pages_->page();
    if (page.empty()) return;
    const QString path = dialogs_->getSaveFileName(this, {QStringLiteral("网页 (*.html)")}, QStringLiteral("html"),
                                                   QStringLiteral("我的网页.html"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    try {
        write_text_file_atomically(path.toStdString(), page);
    } catch (const std::exception& e) {
        dialogs_->error(this, QStringLiteral("导出失败"), QStringLiteral("网页没有导出：\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when the write threw nothing.
    dialogs_->information(this, QStringLiteral("导出成功"), QStringLiteral("已保存到：\n") + path);
}

}  // namespace tovani
