/*
 * Builds the frames the editor sends back when the host asks about a brick during a hook call.
 * Both answers look the brick up through issued_brick, which finds it only when its id is in the
 * issued set and the reader still has it. Answering widens that set: a node answer issues the
 * parent, and a slots answer issues every child it writes.
 */
#include "editor/extensions/host_answers.h"

#include <optional>

namespace tovani {

namespace {

const Brick* issued_brick(const BrickReader& bricks, const IssuedIds& issued, std::uint64_t id) {
    // The issued check comes first, so an id never handed out is not even looked up.
    return issued.count(id) ? bricks.find(BrickId::from_value(id)) : nullptr;
}

}  // namespace

host::Writer& write_node(host::Writer& out, const BrickReader& bricks, const Brick& brick) {
    std::optional<std::string> slot;
    // Only a brick with a parent has a slot name; a top-level brick is written with no slot and
    // parent 0.
    if (brick.parent) slot = bricks.parent_slot_name(brick);
    return out.node(brick.id.value(), brick.btype.str(), brick.props, slot, brick.parent ? brick.parent.value() : 0);
}

std::string node_answer(const BrickReader& bricks, IssuedIds& issued, std::uint64_t id) {
    host::Writer out(host::Kind::Node);
    if (const Brick* brick = issued_brick(bricks, issued, id)) {
        if (brick->parent) issued.insert(brick->parent.value());
        write_node(out, bricks, *brick);
    } else {
        out.node(host::NodeInfo{});
    }
    return out.frame();
}

std::string slots_answer(const BrickReader& bricks, IssuedIds& issued, std::uint64_t id) {
    host::Writer out(host::Kind::Slots);
    const Brick* brick = issued_brick(bricks, issued, id);
    if (!brick) {
        // An unknown or gone id answers zero slots, the same frame as a brick without slots.
        out.u32(0);
        return out.frame();
    }
    out.u32(static_cast<std::uint32_t>(brick->slots.size()));
    for (const auto& [name, children] : brick->slots) {
        out.text(name).u32(static_cast<std::uint32_t>(children.size()));
        for (BrickId child : children) {
            issued.insert(child.value());
            write_node(out, bricks, bricks.at(child));
        }
    }
    return out.frame();
}

}  // namespace tovani
