#pragma once
// The extension registry as the window uses it: loads scripts into the
// window's catalogue and removes their types again. The catalogue's own
// `changed` signal tells the palette, the page and the extension panel.

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "editor/document/block_catalogue.h"
#include "editor/extensions/extension_memory.h"
#include "editor/extensions/extension_registry.h"

namespace tovani {

class Extensions : public QObject {
    Q_OBJECT

public:
    Extensions(BlockCatalogue& catalogue, QObject* parent = nullptr);
    // With a link of the caller's (tests start the host their own way).
    Extensions(BlockCatalogue& catalogue, std::shared_ptr<HostLink> link, QObject* parent = nullptr);
    ~Extensions() override;

    BlockCatalogue& catalogue() const { return catalogue_; }
    const ExtensionRecords& records() const { return catalogue_.catalogue().extension_records(); }
    bool empty() const { return records().empty(); }
    ExtensionRegistry& registry() { return registry_; }
    // The extensions loaded before, kept in the data folder.
    ExtensionMemory& memory() { return memory_; }

    // Removes a loaded type; false when it was not loaded.
    bool uninstall(const std::string& btype) { return registry_.uninstall_ext_by_type(btype); }

Q_SIGNALS:
    // A script the restarted extension host could not load again has left
    // the catalogue; `message` says which and why.
    void reloadFailed(const QString& message);

private:
    void remove_scripts_not_reloaded();

    BlockCatalogue& catalogue_;
    ExtensionRegistry registry_;
    ExtensionMemory memory_;
};

// The loaded types, and those of them that `before` did not have.
std::vector<std::string> loaded_types(const Extensions& extensions);
std::vector<std::string> types_added(const std::vector<std::string>& before, const Extensions& extensions);

}  // namespace tovani
