#pragma once
// A map from text keys to values that remembers insertion order. Setting
// an existing key keeps its place; new keys go to the end. Lookups are
// linear: the maps of a brick hold a handful of entries, where a scan beats
// hashing and keeps bricks small. The catalogue, which an extension may widen
// by tens of thousands of types, keeps a hash index beside its entries
// (`Indexed`), so that a look-up or an insertion costs the same at any size.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/core/short_text.h"

namespace tovani {

namespace ordered_map_detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Key -> position in the entries.
using Index = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
struct NoIndex {};

}  // namespace ordered_map_detail

// Keys must not be changed through the iterators.
template <class V, bool Indexed = false>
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
        return append_absent(std::move(key), std::move(value));
    }

    // Appends `key`, which the caller knows is absent: no look-up. For
    // readers that build a map in an order they have checked.
    V& append_absent(std::string key, V value) {
        items_.emplace_back(std::move(key), std::move(value));
        if constexpr (Indexed) index_.emplace(items_.back().first, items_.size() - 1);
        return items_.back().second;
    }

    // Value of `key`, default-constructed at the end when absent.
    V& operator[](std::string_view key) {
        if (V* existing = find(key)) return *existing;
        return append_absent(std::string(key), V{});
    }

    bool erase(std::string_view key) {
        auto it = locate(key);
        if (it == items_.end()) return false;
        [[maybe_unused]] const auto position = static_cast<std::size_t>(it - items_.begin());
        if constexpr (Indexed) index_.erase(index_.find(key));
        items_.erase(it);
        if constexpr (Indexed)
            for (std::size_t i = position; i < items_.size(); ++i) index_.find(items_[i].first)->second = i;
        return true;
    }

    // Removes every entry whose key `gone` names, in one pass.
    template <class Pred>
    std::size_t erase_keys_if(Pred gone) {
        const std::size_t before = items_.size();
        std::erase_if(items_, [&](const value_type& item) { return gone(item.first); });
        if (items_.size() != before) reindex();
        return before - items_.size();
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() {
        items_.clear();
        if constexpr (Indexed) index_.clear();
    }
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
    template <class Self>
    static auto locate_in(Self& self, std::string_view key) {
        if constexpr (Indexed) {
            auto found = self.index_.find(key);
            return found == self.index_.end() ? self.items_.end() : self.items_.begin() + found->second;
        } else {
            return std::find_if(self.items_.begin(), self.items_.end(),
                                [&](const value_type& item) { return same_text(item.first, key); });
        }
    }
    const_iterator locate(std::string_view key) const { return locate_in(*this, key); }
    iterator locate(std::string_view key) { return locate_in(*this, key); }

    void reindex() {
        if constexpr (Indexed) {
            index_.clear();
            for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
        }
    }

    std::vector<value_type> items_;
    [[no_unique_address]] std::conditional_t<Indexed, ordered_map_detail::Index, ordered_map_detail::NoIndex> index_;
};

// The catalogue's maps: many entries, looked up by every brick.
template <class V>
using IndexedOrderedMap = OrderedMap<V, true>;

}  // namespace tovani
