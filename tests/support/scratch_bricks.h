#pragma once
// Bricks for tests that build small trees by hand, outside any editor tree:
// they live in one storage for the whole test program, and a handle reads
// like a pointer to its brick. Header only.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/brick_builder.h"
#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/projects/project_format.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {

inline BrickStore& scratch() {
    static BrickStore store;
    return store;
}

inline BrickBuilder<BrickStore> scratch_builder() { return BrickBuilder<BrickStore>(scratch()); }

// A brick of the scratch storage.
struct TestBrick {
    BrickId id;

    const Brick& operator*() const { return scratch().at(id); }
    const Brick* operator->() const { return &scratch().at(id); }
    operator BrickId() const { return id; }
    explicit operator bool() const { return static_cast<bool>(id); }
    friend bool operator==(const TestBrick& a, const TestBrick& b) { return a.id == b.id; }
    friend bool operator==(const TestBrick& a, std::nullptr_t) { return !a.id; }
};

// Bricks a reader made for the scratch storage, taken in; a null handle for
// a read that gave nothing.
inline TestBrick adopt(ReadBricks read) {
    scratch().adopt(std::move(read.batch));
    return {read.root};
}
inline TestBrick adopt(std::optional<ReadBricks> read) { return read ? adopt(std::move(*read)) : TestBrick{}; }

// The scratch brick `id` names.
inline const Brick& at(BrickId id) { return scratch().at(id); }

using Props = std::initializer_list<std::pair<std::string, std::string>>;

inline TestBrick make(const Catalogue& catalogue, const std::string& btype, Props props = {}) {
    auto builder = scratch_builder();
    const BrickId id = builder.create(catalogue, btype);
    for (const auto& [key, value] : props) builder.set_prop(id, key, value);
    return {id};
}

inline TestBrick make(const std::string& btype, Props props = {}) { return make(builtin_catalogue(), btype, props); }

// Appends `child` to `slot` of `parent` and returns the child.
inline TestBrick add(BrickId parent, const std::string& slot, TestBrick child) {
    scratch_builder().append_child(parent, slot, child.id);
    return child;
}

inline void set_prop(BrickId brick, const std::string& key, const std::string& value) {
    scratch().edit(brick).props.set(key, value);
}

inline void erase_prop(BrickId brick, const std::string& key) { scratch().edit(brick).props.erase(key); }

// A brick as a file can hold it: another type, or a slot with other children.
inline void retype(BrickId brick, const std::string& btype) { scratch().edit(brick).btype = scratch().name(btype); }
inline void set_children(BrickId parent, const std::string& slot, std::vector<TestBrick> children) {
    auto builder = scratch_builder();
    std::size_t index;
    if (const auto existing = scratch().at(parent).slots.index_of(slot)) {
        index = *existing;
    } else {
        index = builder.add_slot(parent, slot);
    }
    BrickIds ids;
    for (const TestBrick& child : children) ids.push_back(child.id);
    builder.set_children(parent, index, std::move(ids));
}
// A brick whose slots (or properties) a file left out.
inline void drop_slots(BrickId brick) {
    for (const std::string& name : scratch().at(brick).slots.keys()) scratch_builder().remove_slot(brick, name);
}
inline void erase_slot(BrickId brick, const std::string& name) { scratch_builder().remove_slot(brick, name); }
inline void drop_props(BrickId brick) { scratch().edit(brick).props = BrickProps(); }

}  // namespace tovani::testing
