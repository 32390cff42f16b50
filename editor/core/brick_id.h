#pragma once
// The name of a brick across time: where it lies in its tree's storage and
// which use of that place it is. A tree never hands the same id to two
// bricks, so an id kept by an undo step, a card or a message to the
// extension host names its brick or, once the brick is gone, nothing.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tovani {

struct BrickId {
    std::uint32_t index = 0;
    // Zero for "no brick"; a place's first use is generation 1.
    std::uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(BrickId a, BrickId b) = default;

    // One number for the wire and for maps.
    std::uint64_t value() const { return (std::uint64_t{generation} << 32) | index; }
    static BrickId from_value(std::uint64_t v) {
        return {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    }
};

}  // namespace tovani

template <>
struct std::hash<tovani::BrickId> {
    std::size_t operator()(tovani::BrickId id) const noexcept {
        // Indices are dense: mixing keeps neighbours apart in a hash table.
        std::uint64_t x = id.value() * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x ^ (x >> 29));
    }
};
