#pragma once
// A hash for maps keyed by std::string that are looked up by string_view
// without making a string: std::unordered_map<std::string, V, TextHash, std::equal_to<>>.

#include <cstddef>
#include <functional>
#include <string_view>

namespace tovani {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace tovani
