#pragma once
// A few dozen names looked up once per brick (a type's form, its reader
// entry): a small table indexed by the name's length and three of its
// letters answers most look-ups with one comparison, before the caller's
// hash map. Values are pointers into a map that keeps its elements in place.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/core/short_text.h"

namespace tovani {

template <class T>
class NameCache {
public:
    // The value remembered for `name`, or nullptr.
    T* find(std::string_view name) const {
        const Entry& entry = entries_[slot_of(name)];
        return entry.value && same_text(entry.name, name) ? entry.value : nullptr;
    }

    // Remembers `value` for `name` unless another name holds its slot: two
    // names that take turns would otherwise push each other out every time.
    void remember(std::string_view name, T* value) {
        Entry& entry = entries_[slot_of(name)];
        if (entry.value) return;
        entry.name.assign(name);
        entry.value = value;
    }

    // Forgets every name: for when the caller's map is cleared.
    void clear() {
        for (Entry& entry : entries_) entry.value = nullptr;
    }

private:
    static constexpr std::size_t kSlots = 256;
    struct Entry {
        std::string name;
        T* value = nullptr;
    };
    static std::size_t slot_of(std::string_view name) {
        if (name.empty()) return 0;
        const auto letter = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
        return (name.size() * 31 + letter(0) * 7 + letter(name.size() - 1) * 13 + letter(name.size() / 2)) % kSlots;
    }
    std::array<Entry, kSlots> entries_{};
};

}  // namespace tovani
