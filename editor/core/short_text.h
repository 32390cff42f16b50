#pragma once
// Equality of the short texts that look-ups compare (property keys, slot and
// type names: a few bytes each) without a call into the C library, which
// took most of a look-up's time.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovani {

inline bool same_text(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto load = [](const char* p, auto width) {
        decltype(width) value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    // Two loads that may overlap cover every length up to twice their width.
    if (n > 16) return std::memcmp(x, y, n) == 0;
    if (n >= 8)
        return load(x, std::uint64_t{}) == load(y, std::uint64_t{}) &&
               load(x + n - 8, std::uint64_t{}) == load(y + n - 8, std::uint64_t{});
    if (n >= 4)
        return load(x, std::uint32_t{}) == load(y, std::uint32_t{}) &&
               load(x + n - 4, std::uint32_t{}) == load(y + n - 4, std::uint32_t{});
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

}  // namespace tovani
