#pragma once
// The file chooser of every command: save, open, export and extension file.
// Qt's widget chooser, made safe for the interface thread, whose stall of more
// than five seconds ends the editor:
//  - file types come from names, never from reading a file (ChooserModel);
//  - a typed path is looked at off the interface thread first (look_at_path),
//    and a place that does not answer never reaches the chooser's own code;
//  - devices, pipes and files of the kernel's own file systems cannot be
//    chosen: reading them may block for ever;
//  - a closed chooser is deleted only once its listing thread is idle, since
//    deleting waits for that thread.
// Every visible text is Chinese, whether or not Qt's translation is installed.

#include <QFileDialog>
#include <QStringList>

#include "editor/ui/chooser_model.h"

class QAbstractButton;
class QLineEdit;

namespace tovani {

struct PathLook;

class FileChooser : public QFileDialog {
    Q_OBJECT

public:
    enum class Purpose { Open, Save };
    struct Request {
        Purpose purpose = Purpose::Open;
        QStringList filters;     // in the order shown
        QString default_suffix;  // added to a name typed without one
        QString initial_name;
    };

    // Shows a chooser and waits for the user, the event loop running: the
    // chosen path, or the empty text when cancelled.
    static QString ask(QWidget* parent, const Request& request);

    void accept() override;

    QLineEdit* name_edit() const;
    QAbstractButton* accept_button() const;

private:
    FileChooser(QWidget* parent, const Request& request, const QString& opening_dir);
    void reroute_typed_name();
    void screen_typed_name(const QString& text);
    QString typed_path(const QString& text) const;
    // False (after telling the user) when `path` cannot be chosen.
    bool may_choose(const QString& path, const PathLook& look);
    void retire();

    Purpose purpose_;
    ChooserIconProvider icons_;
};

}  // namespace tovani
