#include "editor/extensions/extensions.h"

namespace tovani {

Extensions::Extensions(QObject* parent) : QObject(parent), registry_(records_) {}

bool Extensions::uninstall(const std::string& btype) {
    if (!registry_.uninstall_ext_by_type(btype)) return false;
    Q_EMIT changed();
    return true;
}

}  // namespace tovani
