/*
 * Supplies the chooser's icons, type names, Chinese headers and dates, and its row filter, using
 * only what a QFileInfo already holds. ChooserIconProvider gives two fixed icons and takes type
 * names from the suffix. ChooserModel rewrites the size and date columns of a QFileSystemModel
 * source, hands sorting to that source, and drops rows that are neither folders nor regular files.
 */
#include "editor/ui/chooser_model.h"

#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>

namespace tovani {

namespace {
// The column order of QFileSystemModel's rows.
enum Column { NAME, SIZE, TYPE, DATE };
}

ChooserIconProvider::ChooserIconProvider()
    : folder_(QFileIconProvider::icon(QAbstractFileIconProvider::Folder)),
      file_(QFileIconProvider::icon(QAbstractFileIconProvider::File)) {}

QIcon ChooserIconProvider::icon(const QFileInfo& info) const { return info.isDir() ? folder_ : file_; }

QString ChooserIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return QStringLiteral("文件夹");
    if (!info.isFile()) return QStringLiteral("特殊文件");
    // The suffix is compared without case, so "a.BRICK" is a project too.
    if (info.suffix().compare(QLatin1String("brick"), Qt::CaseInsensitive) == 0) return QStringLiteral("Tovani 工程");
    // By the name only: MatchExtension never opens the file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // A suffix the database does not know gives the default type, shown as the plain word for
    // file.
    if (mime.isDefault() || mime.comment().isEmpty()) return QStringLiteral("文件");
    return mime.comment();
}

QVariant ChooserModel::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole && (index.column() == SIZE || index.column() == DATE)) {
        // The file-system model writes these in the system's locale, often English.
        const QModelIndex source = mapToSource(index);
        // Folders show no size. Files get the locale's size text with one decimal, counted in
        // units of 1024 bytes.
        if (index.column() == SIZE)
            return files->isDir(source) ? QString()
                                        : QLocale().formattedDataSize(files->size(source), 1,
                                                                      QLocale::DataSizeTraditionalFormat);
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? QLocale().toString(modified, QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant ChooserModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList titles = {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                                       QStringLiteral("修改日期")};
    // Only the four horizontal titles are replaced; vertical headers and other roles come from the
    // base.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void ChooserModel::sort(int column, Qt::SortOrder order) {
    // The proxy's own sort is never called, so the rows keep the source's order.
    if (sourceModel()) sourceModel()->sort(column, order);
}

bool ChooserModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return true;
    // Only what the listing already found out: an entry not looked at yet stays.
    const QFileInfo info = files->fileInfo(files->index(source_row, NAME, source_parent));
    if (info.filePath().isEmpty()) return true;
    // Links are judged by their target. A dangling link, a pipe, a socket or a device fails both
    // tests and is hidden.
    return info.isDir() || info.isFile();
}

}  // namespace tovani
