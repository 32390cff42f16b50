#pragma once
// The extension panel in the left pane: the list of loaded types with their
// remove buttons and the card to import a script from a file or an address.
// App owns one (as a child object) and delegates "🧩 扩展" to it.

#include <QObject>
#include <QString>

#include "editor/extensions/extension_registry.h"

class QFrame;
class QLineEdit;
class QWidget;

namespace tovani {

class App;

class ExtensionPanel : public QObject {
    Q_OBJECT

public:
    explicit ExtensionPanel(App& app);

    // The panel of `app`, made on first use.
    static ExtensionPanel& of(App& app);

    void _show_ext_manager();
    void _build_ext_panel();
    void _toggle_custom();
    void _refresh_ext_panel();
    bool _confirm_extension_safety(const QString& source);
    void _import_ext_file();
    void _import_ext_url();
    // Removes a loaded type and updates the views; the "✕" of a row.
    void _uninstall_ext_by_type(const std::string& btype);

    ExtensionRegistry& registry() { return registry_; }
    // Tests shorten the waits; the product keeps the defaults.
    void set_budgets(ExtensionBudgets budgets) { registry_.set_budgets(budgets); }
    void set_fetch_timeout_ms(int ms) { fetch_timeout_ms_ = ms; }

    QFrame* _ext_list_frame = nullptr;
    QFrame* _custom_card = nullptr;
    QWidget* _custom_area = nullptr;
    bool _custom_expanded = false;
    QLineEdit* _ext_url = nullptr;  // its text is the address

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a loaded script's own code off the interface thread, registers its
    // records and reports like both import commands do.
    void load_and_report(const std::string& code, const std::string& source, const QString& failure_head,
                         bool fetch_first);
    void after_registration_change();

    App& app_;
    ExtensionRegistry registry_;
    int fetch_timeout_ms_;
};

}  // namespace tovani
