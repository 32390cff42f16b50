#include "editor/extensions/extensions.h"

#include <algorithm>

namespace tovani {

Extensions::Extensions(BlockCatalogue& catalogue, QObject* parent)
    : QObject(parent), catalogue_(catalogue), registry_(catalogue.catalogue()) {}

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
