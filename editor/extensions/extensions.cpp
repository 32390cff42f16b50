/*
 * Exposes the extension registry to the window as a Qt object. The constructor builds the registry
 * over the catalogue with the default budgets and a host link. It registers a callback that the
 * link runs on its own thread after scripts fail to reload; the callback queues the removal onto
 * this object's thread, where each message becomes a reloadFailed signal. The destructor clears
 * that callback.
 */
#include "editor/extensions/extensions.h"

#include <algorithm>

#include "editor/extensions/host_link.h"
#include "editor/ui/callback_guard.h"

namespace tovani {

Extensions::Extensions(BlockCatalogue& catalogue, QObject* parent)
    : Extensions(catalogue, std::make_shared<HostLink>(), parent) {}

Extensions::Extensions(BlockCatalogue& catalogue, std::shared_ptr<HostLink> link, QObject* parent)
    : QObject(parent),
      catalogue_(catalogue),
      registry_(catalogue.catalogue(), default_extension_budgets(), std::move(link)) {
    // The host restarts on a thread of the link; the catalogue changes here.
    registry_.link().on_reload_failure([this] {
        QMetaObject::invokeMethod(this, guarded([this] { remove_scripts_not_reloaded(); }), Qt::QueuedConnection);
    });
}

// An empty callback stops further calls once this returns, so none can reach a destroyed object.
Extensions::~Extensions() { registry_.link().on_reload_failure({}); }

void Extensions::remove_scripts_not_reloaded() {
    for (const std::string& message : registry_.remove_scripts_not_reloaded())
        Q_EMIT reloadFailed(QString::fromStdString(message));
}

std::vector<std::string> loaded_types(const Extensions& extensions) {
    std::vector<std::string> types;
    for (const auto& [btype, record] : extensions.records()) types.push_back(btype);
    return types;
}

std::vector<std::string> types_added(const std::vector<std::string>& before, const Extensions& extensions) {
    std::vector<std::string> added;
    // Each loaded type is searched for in `before`: with before {a, b} and loaded {a, b, c}, only
    // c is added.
    for (const std::string& type : loaded_types(extensions))
        if (std::find(before.begin(), before.end(), type) == before.end()) added.push_back(type);
    return added;
}

}  // namespace tovani
