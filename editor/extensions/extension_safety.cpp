#include "editor/extensions/extension_safety.h"

#include "editor/ui/dialogs.h"

namespace tovani {

bool confirm_extension_safety(Dialogs& dialogs, QWidget* parent, const QString& source, bool files_fenced) {
    // What the sandbox keeps an extension from; where the kernel cannot fence
    // files in, the question says so.
    const QString fence = files_fenced ? QStringLiteral("它在沙盒里运行：不能读写你的文件，也不能上网")
                                       : QStringLiteral("它在沙盒里运行：不能上网，但这台电脑不支持隔离文件，它仍能读写你的文件");
    const QString text = QStringLiteral(
                             "你即将加载一个扩展。\n"
                             "\n"
                             "来源：%1\n"
                             "\n"
                             "%2\n"
                             "\n"
                             "本软件不会扫描扩展内容，加载后造成的任何后果由你自行承担。\n"
                             "\n"
                             "确认你信任此来源并继续加载吗？")
                             .arg(source, fence);
    return dialogs.question(parent, QStringLiteral("扩展安全确认"), text);
}

}  // namespace tovani
