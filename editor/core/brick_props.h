#pragma once
// The properties of a brick (key -> value, in their order). A brick and its
// frozen copies share one set until the brick's is written: a write to a
// shared set copies it first, so a copy never sees a later change. A brick
// without properties holds no set at all.
//
// Reading goes through the const members only; writing through `set`,
// `append_absent`, `erase` and `edit`, which copy a shared set first.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/ordered_map.h"

namespace tovani {

class BrickProps {
public:
    using Map = OrderedMap<std::string>;
    using const_iterator = Map::const_iterator;

    BrickProps() = default;
    BrickProps(Map map) { *this = std::move(map); }

    const std::string* find(std::string_view key) const { return map_ ? map_->find(key) : nullptr; }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const std::string& at(std::string_view key) const { return map().at(key); }
    std::size_t size() const { return map_ ? map_->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    std::vector<std::string> keys() const { return map().keys(); }
    const Map& map() const { return map_ ? *map_ : none(); }
    operator const Map&() const { return map(); }

    BrickProps& operator=(Map map) {
        if (map.empty()) map_.reset();
        else map_ = std::make_shared<Map>(std::move(map));
        return *this;
    }

    std::string& set(std::string key, std::string value) { return edit().set(std::move(key), std::move(value)); }
    std::string& append_absent(std::string key, std::string value) {
        return edit().append_absent(std::move(key), std::move(value));
    }
    bool erase(std::string_view key) { return contains(key) && edit().erase(key); }
    void clear() { map_.reset(); }
    // The set itself, for writing: copied first when a frozen copy shares it.
    Map& edit() {
        if (!map_) {
            map_ = std::make_shared<Map>();
        } else if (map_.use_count() > 1) {
            map_ = std::make_shared<Map>(*map_);
        } else {
            // The last other owner may just have let go on another thread:
            // its reads happen before this write.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *map_;
    }

    friend bool operator==(const BrickProps& a, const BrickProps& b) { return a.map() == b.map(); }

private:
    static const Map& none() {
        static const Map empty;
        return empty;
    }

    std::shared_ptr<Map> map_;
};

}  // namespace tovani
