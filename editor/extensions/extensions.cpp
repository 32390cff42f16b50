#include "editor/extensions/extensions.h"

namespace tovani {

Extensions::Extensions(BlockCatalogue& catalogue, QObject* parent)
    : QObject(parent), catalogue_(catalogue), registry_(catalogue.catalogue()) {}

}  // namespace tovani
