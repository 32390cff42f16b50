#pragma once
// What the editor's file choosers show of a folder. Qt's own choosers learn
// a file's type by reading its first bytes; on the interface thread that
// blocks for ever on files such as /proc/kmsg, so here types come from names
// alone. Devices, pipes and sockets are left out of the lists, and sizes and
// dates are written in Chinese.

#include <QFileIconProvider>
#include <QIcon>
#include <QSortFilterProxyModel>

namespace tovani {

// Icons and type names without touching a file: nothing beyond what the
// folder listing already knows.
class ChooserIconProvider : public QFileIconProvider {
public:
    ChooserIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    // Made on the interface thread; the listing thread only copies them.
    QIcon folder_, file_;
};

// Sits between a chooser and its file-system model.
class ChooserModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The file-system model sorts itself (folders first); the rows follow it.
    void sort(int column, Qt::SortOrder order) override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
};

}  // namespace tovani
