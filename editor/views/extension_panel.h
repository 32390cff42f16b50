#pragma once
// The extension panel in the left pane: the list of loaded types with their
// remove buttons and the card to import a script from a file or an address.
// It talks to the extension registry object; the left pane shows it in place
// of the palette on "🧩 扩展".

#include <functional>
#include <string>

#include <QFrame>
#include <QString>

#include "editor/extensions/extension_registry.h"

class QLineEdit;
class QScrollArea;
class QWidget;

namespace tovani {

class Dialogs;
class Extensions;

// Gets a script by `script` while the busy window over `parent` says
// `first_words`, loads it in the extension host and registers its records;
// returns its text and throws its failure. The window hands the panel its
// load flow (extension_load.h).
using ExtensionLoader = std::function<std::string(QWidget* parent, const QString& first_words,
                                                  const std::function<std::string()>& script,
                                                  const std::string& source)>;

class ExtensionPanel : public QFrame {
    Q_OBJECT

public:
    // `dialog_parent` is the window its boxes stand over.
    ExtensionPanel(Extensions& extensions, Dialogs& dialogs, ExtensionLoader load, QWidget* dialog_parent,
                   QWidget* parent);

    void toggle_custom();
    bool custom_expanded() const { return custom_expanded_; }
    void refresh_list();
    bool confirm_extension_safety(const QString& source);
    void import_ext_file();
    void import_ext_url();
    // Removes a loaded type; the "✕" of a row.
    void uninstall_ext_by_type(const std::string& btype);

    // Tests shorten the waits; the product keeps the defaults.
    void set_fetch_timeout_ms(int ms) { fetch_timeout_ms_ = ms; }

    QFrame* ext_list_frame() const { return ext_list_frame_; }
    QFrame* custom_card() const { return custom_card_; }
    QWidget* custom_area() const { return custom_area_; }
    QLineEdit* ext_url() const { return ext_url_; }  // its text is the address

Q_SIGNALS:
    // "← 返回积木库"
    void backRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows of refresh_list; then the list's height follows them.
    void fill_list();
    void build_panel();
    // Gets the script (reading or fetching it behind the busy window), waits
    // for its load in the extension host off the interface thread, registers
    // its records and reports like both import commands do.
    void load_and_report(const std::string& source, const QString& failure_head,
                         const std::function<std::string()>& script, bool fetch_first);
    void report_failure(const QString& failure_head, const std::string& reason);

    Extensions& extensions_;
    Dialogs& dialogs_;
    ExtensionLoader load_;
    QWidget* dialog_parent_;
    int fetch_timeout_ms_;
    QFrame* ext_list_frame_ = nullptr;
    QScrollArea* list_scroll_ = nullptr;  // holds ext_list_frame_
    QFrame* custom_card_ = nullptr;
    QWidget* custom_area_ = nullptr;
    bool custom_expanded_ = false;
    QLineEdit* ext_url_ = nullptr;
};

}  // namespace tovani
