#include "editor/extensions/extensions.h"

#include <algorithm>

namespace tovani {

Extensions::Extensions(QObject* parent) : QObject(parent), registry_(records_) {}

bool Extensions::uninstall(const std::string& btype) {
    if (!registry_.uninstall_ext_by_type(btype)) return false;
    Q_EMIT changed();
    return true;
}

std::vector<std::string> loaded_types(const Extensions& extensions) {
    std::vector<std::string> types;
    for (const auto& [btype, record] : extensions.records()) types.push_back(btype);
    return types;
}

std::vector<std::string> types_added(const std::vector<std::string>& before, const Extensions& extensions) {
    std::vector<std::string> added;
    for (const std::string& type : loaded_types(extensions))
        if (std::find(before.begin(), before.end(), type) == before.end()) added.push_back(type);
    return added;
}

}  // namespace tovani
