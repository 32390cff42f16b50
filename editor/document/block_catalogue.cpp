/*
 * Wraps a Catalogue in a QObject, turning its change listener into the changed signal.
 */
#include "editor/document/block_catalogue.h"

namespace tovani {

BlockCatalogue::BlockCatalogue(QObject* parent) : QObject(parent) {
    catalogue_.set_change_listener([this] { Q_EMIT changed(); });
}

}  // namespace tovani
