#pragma once
// A brick's node as the JSON library's value, for tests that hold the
// project writer to what the library itself writes. Header only.

#include <nlohmann/json.hpp>

#include "editor/core/brick_store.h"

namespace tovani::testing {

inline nlohmann::ordered_json json_node(const BrickReader& bricks, const Brick& brick) {
    using nlohmann::ordered_json;
    ordered_json props = ordered_json::object();
    for (const auto& [key, value] : brick.props) props[key] = value;
    ordered_json slots = ordered_json::object();
    for (const auto& [name, children] : brick.slots) {
        ordered_json nodes = ordered_json::array();
        for (BrickId child : children) nodes.push_back(json_node(bricks, bricks.at(child)));
        slots[name] = std::move(nodes);
    }
    ordered_json node = ordered_json::object();
    node["btype"] = brick.btype.str();
    node["props"] = std::move(props);
    node["slots"] = std::move(slots);
    if (brick.collapsed) node["collapsed"] = true;
    if (const std::string* note = bricks.comment(brick)) node["comment"] = *note;
    if (brick.disabled) node["disabled"] = true;
    return node;
}

}  // namespace tovani::testing
