#pragma once
// The extension registry: loads extension scripts (in the extension host)
// and adds their block types, each with its record, to a catalogue, and
// removes them again. The catalogue changes only on the interface thread.
// No Qt.
//
// Bricks of a removed type stay in the tree: the page generator writes a
// comment for each (no element, no template), the stage shows them as cards of
// an unknown type that can be removed, and registering the type again makes
// them ordinary bricks once more.

#include <memory>
#include <string>
#include <vector>

#include "editor/core/catalogue.h"

namespace tovani {

class HostLink;
struct HostLoad;

struct ExtensionBudgets {
    double load_seconds;   // a script's top level, register() and reading its records
    double hook_seconds;   // each generate call
};
ExtensionBudgets default_extension_budgets();

class ExtensionRegistry {
public:
    explicit ExtensionRegistry(Catalogue& catalogue, ExtensionBudgets budgets = default_extension_budgets());
    // With a link of the caller's (tests start the host their own way).
    ExtensionRegistry(Catalogue& catalogue, ExtensionBudgets budgets, std::shared_ptr<HostLink> link);

    const ExtensionBudgets& budgets() const { return budgets_; }
    void set_budgets(ExtensionBudgets budgets) { budgets_ = budgets; }

    // Runs the script in the host, waiting on this thread, and registers its
    // records in order.
    // Throws TovaniError with the text for the user; what was registered
    // before a failure stays registered.
    void load_extension_from_code(const std::string& code, const std::string& source = "");
    // Reads the file (UTF-8, a leading byte-order mark kept) and loads it
    // with the path as source name.
    void load_extension_from_file(const std::string& path);

    // Registers the records of a script whose load was waited for elsewhere
    // (a worker thread), in order; throws the first failure, that of the
    // run itself included.
    void register_outcome(HostLoad& outcome);

    HostLink& link() { return *link_; }

    // The scripts that a restarted extension host could not load again leave
    // the catalogue with their types (their bricks stay, as for a removal).
    // Returns the message for each, for the user.
    std::vector<std::string> remove_scripts_not_reloaded();

    // Removes a loaded type from the catalogue; its category stays. Returns
    // false when the type was not loaded.
    bool uninstall_ext_by_type(const std::string& btype);

private:
    Catalogue& catalogue_;
    ExtensionBudgets budgets_;
    std::shared_ptr<HostLink> link_;  // the records share it
};

// Reads a whole extension file as text; throws TovaniError when it cannot be
// read or is not UTF-8.
std::string read_extension_file(const std::string& path);

}  // namespace tovani
