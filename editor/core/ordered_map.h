#pragma once
// A small map from text keys to values that remembers insertion order.
// Setting an existing key keeps its place; new keys go to the end. Lookups
// are linear: the maps of a brick hold a handful of entries and the catalogue
// about fifty, where a scan beats hashing and keeps bricks small.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/short_text.h"

namespace tovani {

template <class V>
class OrderedMap {
public:
    using value_type = std::pair<std::string, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items) set(item.first, item.second);
    }

    V* find(std::string_view key) {
        auto it = locate(key);
        return it == items_.end() ? nullptr : &it->second;
    }
    const V* find(std::string_view key) const {
        auto it = locate(key);
        return it == items_.end() ? nullptr : &it->second;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    V& at(std::string_view key) {
        if (V* v = find(key)) return *v;
        throw std::out_of_range(std::string(key));
    }
    const V& at(std::string_view key) const {
        if (const V* v = find(key)) return *v;
        throw std::out_of_range(std::string(key));
    }

    // Inserts at the end when absent, otherwise replaces the value in place.
    V& set(std::string key, V value) {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        items_.emplace_back(std::move(key), std::move(value));
        return items_.back().second;
    }

    // Appends `key`, which the caller knows is absent: no look-up. For
    // readers that build a map in an order they have checked.
    V& append_absent(std::string key, V value) {
        items_.emplace_back(std::move(key), std::move(value));
        return items_.back().second;
    }

    // Value of `key`, default-constructed at the end when absent.
    V& operator[](std::string_view key) {
        if (V* existing = find(key)) return *existing;
        items_.emplace_back(std::string(key), V{});
        return items_.back().second;
    }

    bool erase(std::string_view key) {
        auto it = locate(key);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(items_.size());
        for (const auto& item : items_) out.push_back(item.first);
        return out;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.items_ == b.items_; }

private:
    const_iterator locate(std::string_view key) const {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const value_type& item) { return same_text(item.first, key); });
    }
    iterator locate(std::string_view key) {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const value_type& item) { return same_text(item.first, key); });
    }

    std::vector<value_type> items_;
};

}  // namespace tovani
