#include "editor/ui/file_chooser.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTreeView>

#include "editor/ui/message_boxes.h"
#include "editor/ui/path_probe.h"

namespace tovani {
namespace {

// Two empty private folders: a chooser is built in the first and, when
// closed, sends its listing thread to the second; neither listing touches
// anything that could block.
struct QuietFolders {
    QString opening, closing;
    bool ready = false;
};

const QuietFolders& quiet_folders() {
    static const QuietFolders folders = [] {
        QuietFolders f;
        const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty()) return f;
        f.opening = QDir::cleanPath(base + QStringLiteral("/tovani-chooser/opening"));
        f.closing = QDir::cleanPath(base + QStringLiteral("/tovani-chooser/closing"));
        f.ready = QDir().mkpath(f.opening) && QDir().mkpath(f.closing);
        return f;
    }();
    return folders;
}

// Shared by every chooser and never deleted: a closed chooser's listing
// thread may still hold it.
ChooserIconProvider& icon_provider() {
    static auto* provider = new ChooserIconProvider;
    return *provider;
}

QString last_folder;  // of the last file chosen in any chooser

QString start_folder() {
    for (const QString& candidate : {last_folder, QDir::currentPath(), QDir::homePath()}) {
        if (candidate.isEmpty()) continue;
        const PathLook look = look_at_path(candidate);
        if (look.answered && look.directory && !look.system_area) return candidate;
    }
    return QDir::rootPath();
}

void tell_not_answering(QWidget* parent, const QString& path) {
    show_message(parent, QMessageBox::Warning, QStringLiteral("位置没有响应"),
                 QStringLiteral("“%1”所在的位置没有响应（可能是断开的网络盘）。\n请换一个位置。").arg(path));
}

}  // namespace

QString FileChooser::ask(QWidget* parent, const Request& request) {
    const QuietFolders& quiet = quiet_folders();
    auto* chooser = new FileChooser(parent, request, quiet.ready ? quiet.opening : start_folder());
    if (quiet.ready) chooser->setDirectory(start_folder());
    if (!request.initial_name.isEmpty()) chooser->selectFile(request.initial_name);
    QString chosen;
    if (chooser->exec() == QDialog::Accepted && !chooser->selectedFiles().isEmpty())
        chosen = chooser->selectedFiles().first();
    chooser->retire();
    if (!chosen.isEmpty()) last_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

FileChooser::FileChooser(QWidget* parent, const Request& request, const QString& opening_dir)
    : QFileDialog(parent,
                  request.purpose == Purpose::Save ? QStringLiteral("另存为") : QStringLiteral("打开"),
                  opening_dir),
      purpose_(request.purpose) {
    const bool save = purpose_ == Purpose::Save;
    // The native chooser would bypass every check below.
    setOption(DontUseNativeDialog);
    // Asked in accept(), with Chinese buttons.
    setOption(DontConfirmOverwrite);
    setIconProvider(&icon_provider());
    setProxyModel(new ChooserModel(this));
    setAcceptMode(save ? AcceptSave : AcceptOpen);
    setFileMode(save ? AnyFile : ExistingFile);
    setNameFilters(request.filters);
    if (!request.default_suffix.isEmpty()) setDefaultSuffix(request.default_suffix);
    setLabelText(LookIn, QStringLiteral("查找范围："));
    setLabelText(FileName, QStringLiteral("文件名："));
    setLabelText(FileType, QStringLiteral("文件类型："));
    setLabelText(Accept, save ? QStringLiteral("保存") : QStringLiteral("打开"));
    setLabelText(Reject, QStringLiteral("取消"));
    reroute_typed_name();
    // Room for whole names, types and dates in the detail view.
    resize(760, 460);
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = details->fontMetrics();
        details->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Tovani 工程")) + 16);
        details->header()->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("2000-00-00 00:00")) + 16);
    }
}

QLineEdit* FileChooser::name_edit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

QAbstractButton* FileChooser::accept_button() const {
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) return button;
    return nullptr;
}

void FileChooser::reroute_typed_name() {
    // Qt's chooser looks at every typed path on the interface thread. Its two
    // handlers of the name field are kept, behind a look of our own; a Qt
    // without them keeps its own wiring.
    QLineEdit* edit = name_edit();
    const QMetaObject* meta = metaObject();
    if (!edit || meta->indexOfMethod("_q_autoCompleteFileName(QString)") < 0 ||
        meta->indexOfMethod("_q_updateOkButton()") < 0)
        return;
    disconnect(edit, &QLineEdit::textChanged, this, nullptr);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { screen_typed_name(text); });
}

void FileChooser::screen_typed_name(const QString& text) {
    if (!look_at_path(typed_path(text)).answered) {
        if (QAbstractButton* button = accept_button()) button->setEnabled(false);
        return;
    }
    QMetaObject::invokeMethod(this, "_q_autoCompleteFileName", Qt::DirectConnection, Q_ARG(QString, text));
    QMetaObject::invokeMethod(this, "_q_updateOkButton", Qt::DirectConnection);
}

QString FileChooser::typed_path(const QString& text) const {
    QString path = text;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) path = QDir::homePath() + path.mid(1);
    if (path.isEmpty()) return directory().absolutePath();
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    return QDir::cleanPath(directory().absolutePath() + QLatin1Char('/') + path);
}

void FileChooser::accept() {
    QLineEdit* edit = name_edit();
    const QString typed = typed_path(edit ? edit->text() : QString());
    const PathLook where = look_at_path(typed);
    if (!where.answered) {
        tell_not_answering(this, typed);
        return;
    }
    // A folder: Qt's chooser goes into it.
    if (!where.directory) {
        // Only now: Qt's own resolution of the name (which adds the default
        // suffix) looks at the file system too.
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty()) {
            const QString& path = chosen.first();
            if (!may_choose(path, path == typed ? where : look_at_path(path))) return;
        }
    }
    QFileDialog::accept();
}

bool FileChooser::may_choose(const QString& path, const PathLook& look) {
    if (!look.answered) {
        tell_not_answering(this, path);
        return false;
    }
    if (look.system_area) {
        show_message(this, QMessageBox::Warning, QStringLiteral("不能选择这个位置"),
                     QStringLiteral("“%1”在系统的特殊位置（如 /proc、/sys、/dev），那里没有普通文件。\n请换一个位置。")
                         .arg(path));
        return false;
    }
    if (look.exists && !look.regular && !look.directory) {
        show_message(this, QMessageBox::Warning, QStringLiteral("不能选择这个文件"),
                     QStringLiteral("“%1”不是普通文件（可能是设备或管道）。\n请选择一个普通文件。").arg(path));
        return false;
    }
    if (purpose_ == Purpose::Save && look.exists && look.regular)
        return ask_yes_no(this, QMessageBox::Warning, QStringLiteral("文件已存在"),
                          QStringLiteral("“%1”已经存在。\n要替换它吗？").arg(path));
    return true;
}

void FileChooser::retire() {
    hide();
    const QuietFolders& quiet = quiet_folders();
    auto* files = qobject_cast<QFileSystemModel*>(proxyModel() ? proxyModel()->sourceModel() : nullptr);
    if (!quiet.ready || !files) {
        deleteLater();
        return;
    }
    // Deleting waits for the listing thread, which serves requests in order:
    // once the empty folder is listed, nothing is left that could block. A
    // thread stuck in a dead mount never gets there, and the chooser stays.
    connect(files, &QFileSystemModel::directoryLoaded, this, [this, closing = quiet.closing](const QString& path) {
        if (QDir::cleanPath(path) == closing) deleteLater();
    });
    files->fetchMore(files->index(quiet.closing));
}

}  // namespace tovani
