/*
 * Interns names under the lock: a known name returns its kept copy, and a new one is appended and
 * indexed.
 */
#include "editor/core/name_table.h"

namespace tovani {

const std::string* NameTable::intern(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(name); it != index_.end()) return it->second;
    const std::string* kept = &names_.emplace_back(name);
    index_.emplace(std::string_view(*kept), kept);
    return kept;
}

}  // namespace tovani
