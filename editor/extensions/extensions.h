#pragma once
// The loaded extensions as the window sees them: the records in load order
// and the registry that adds and removes them, with a signal after every
// change, so the palette, the page and the extension panel follow.

#include <QObject>

#include <string>
#include <vector>

#include "editor/extensions/extension_memory.h"
#include "editor/extensions/extension_registry.h"

namespace tovani {

class Extensions : public QObject {
    Q_OBJECT

public:
    explicit Extensions(QObject* parent = nullptr);

    const ExtensionRecords& records() const { return records_; }
    bool empty() const { return records_.empty(); }
    // Direct access for tests that put stand-in records in place; the
    // product changes the records through the registry only.
    ExtensionRecords& records_for_testing() { return records_; }
    ExtensionRegistry& registry() { return registry_; }
    // The extensions loaded before, kept in the data folder.
    ExtensionMemory& memory() { return memory_; }

    // Removes a loaded type; false when it was not loaded.
    bool uninstall(const std::string& btype);
    // Tells the views that types came or went (after a load, successful or not).
    void announce_change() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    ExtensionRecords records_;
    ExtensionRegistry registry_;
    ExtensionMemory memory_;
};

// The loaded types, and those of them that `before` did not have.
std::vector<std::string> loaded_types(const Extensions& extensions);
std::vector<std::string> types_added(const std::vector<std::string>& before, const Extensions& extensions);

}  // namespace tovani
