#include "editor/extensions/extension_safety.h"

#include "editor/ui/dialogs.h"

namespace tovani {

bool confirm_extension_safety(Dialogs& dialogs, QWidget* parent, const QString& source) {
    const QString text = QStringLiteral(
                             "你即将加载一个扩展。\n"
                             "\n"
                             "来源：%1\n"
                             "\n"
                             "扩展会以完全权限执行代码，可能包含恶意操作，例如：\n"
                             "· 删除或修改你的文件\n"
                             "· 耗尽内存导致软件崩溃\n"
                             "· 窃取或上传你的数据\n"
                             "· 执行任意系统命令\n"
                             "\n"
                             "本软件不会扫描扩展内容，加载后造成的任何后果由你自行承担。\n"
                             "\n"
                             "确认你信任此来源并继续加载吗？")
                             .arg(source);
    return dialogs.question(parent, QStringLiteral("扩展安全确认"), text);
}

}  // namespace tovani
