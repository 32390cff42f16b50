#pragma once
// The one maker of bricks: every reader of bricks (project files, journals,
// pasted bricks, the sample page, the extension host's answers, tests) builds
// through it, and only it and the tree's own edits set a parent link.
//
// It builds into a storage (on the storage's thread) or into a batch of one
// (on any thread, brick_store.h). What it builds is a subtree without a
// parent until the tree takes it.

#include <string>
#include <string_view>
#include <utility>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {

template <class Bricks>  // BrickStore or BrickStore::Batch
class BrickBuilder {
public:
    explicit BrickBuilder(Bricks& bricks) : bricks_(bricks) {}

    // A brick of `btype` with the catalogue's properties (the kind's default,
    // or the type's own) and its declared slots, empty. Throws TovaniError
    // naming the type when the catalogue lacks it, or the kind when a
    // property's kind is not one of the twelve; nothing is made then.
    BrickId create(const Catalogue& catalogue, std::string_view btype) {
        BrickProps::Map props = default_props(catalogue, btype);
        const BrickId brick = make(btype);
        bricks_.edit(brick).props = std::move(props);
        reserve_slots(brick, catalogue.find(btype)->slots.size());
        for (const SlotDef& slot : catalogue.find(btype)->slots)
            if (!bricks_.edit(brick).slots.contains(slot.name)) add_slot(brick, slot.name);
        return brick;
    }

    // The properties a new brick of `btype` gets, with create's failures.
    static BrickProps::Map default_props(const Catalogue& catalogue, std::string_view btype) {
        const BlockDef* def = catalogue.find(btype);
        if (!def) throw TovaniError("未知的积木类型：" + std::string(btype));
        BrickProps::Map props;
        const TypeDefaults* type_defaults = catalogue.defaults(btype);
        for (const auto& prop : def->props) {
            const auto kind = KIND_DEFAULT.find(prop.kind);
            if (kind == KIND_DEFAULT.end())
                throw TovaniError("积木「" + def->label + "」（" + std::string(btype) + "）的属性 " + prop.key +
                                  " 用了未知的种类：" + prop.kind);
            std::string value = kind->second;
            if (type_defaults)
                if (const auto own = type_defaults->find(prop.key); own != type_defaults->end()) value = own->second;
            props.set(prop.key, std::move(value));
        }
        return props;
    }

    // A brick of `btype` with no properties or slots.
    BrickId make(std::string_view btype) { return bricks_.make(bricks_.name(btype)); }
    BrickId make(Name btype) { return bricks_.make(btype); }

    void set_props(BrickId brick, BrickProps props) { bricks_.edit(brick).props = std::move(props); }
    void set_prop(BrickId brick, std::string key, std::string value) {
        bricks_.edit(brick).props.set(std::move(key), std::move(value));
    }

    // The marks of a card (brick.h); an empty note is no note.
    void set_collapsed(BrickId brick, bool collapsed) { bricks_.set_collapsed(brick, collapsed); }
    void set_disabled(BrickId brick, bool disabled) { bricks_.set_disabled(brick, disabled); }
    void set_comment(BrickId brick, std::string text) { bricks_.set_comment(brick, std::move(text)); }

    // Room for `count` slots, so that adding them one by one copies nothing.
    void reserve_slots(BrickId brick, std::size_t count) { bricks_.edit(brick).slots.slots_.reserve(count); }

    // Adds an empty slot at the end of the brick's slots; its index.
    std::size_t add_slot(BrickId brick, std::string_view name) { return add_slot(brick, bricks_.name(name)); }
    std::size_t add_slot(BrickId brick, Name name) {
        auto& slots = bricks_.edit(brick).slots.slots_;
        slots.push_back(BrickSlot{name, {}});
        return slots.size() - 1;
    }

    // Takes slot `name` off the brick, as a file may leave it out; the
    // children it held are no longer in the brick.
    void remove_slot(BrickId brick, std::string_view name) {
        auto& slots = bricks_.edit(brick).slots.slots_;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].name.str() != name) continue;
            for (BrickId child : slots[i].children) bricks_.edit(child).parent = {};
            slots.erase(slots.begin() + static_cast<long>(i));
            for (std::size_t later = i; later < bricks_.edit(brick).slots.slots_.size(); ++later)
                for (BrickId child : bricks_.edit(brick).slots.slots_[later].children)
                    bricks_.edit(child).parent_slot = static_cast<std::uint16_t>(later);
            return;
        }
    }

    // Appends `child` (a subtree without a parent) at the end of slot
    // `slot` of `parent`. Throws TovaniError when the brick has no such slot.
    void append_child(BrickId parent, std::string_view slot, BrickId child) {
        const auto index = bricks_.edit(parent).slots.index_of(slot);
        if (!index)
            throw TovaniError("积木 " + bricks_.edit(parent).btype.str() + " 没有名为 " + std::string(slot) + " 的槽");
        link(child, parent, *index);
        bricks_.edit(parent).slots.at_mut(*index).children.push_back(child);
    }

    // The children of slot `slot_index` of `parent`, all at once (a reader's list).
    void set_children(BrickId parent, std::size_t slot_index, BrickIds children) {
        for (BrickId child : children) link(child, parent, slot_index);
        bricks_.edit(parent).slots.at_mut(slot_index).children = std::move(children);
    }

    // A copy of the subtree of `root` in `from` (any storage or frozen copy),
    // without a parent: the same types, properties and slots in their order,
    // and the same marks.
    BrickId copy(const BrickReader& from, BrickId root) {
        const Brick& source = from.at(root);
        const BrickId made = make(source.btype.str());
        bricks_.edit(made).props = source.props;
        if (source.collapsed) set_collapsed(made, true);
        if (source.disabled) set_disabled(made, true);
        if (const std::string* note = from.comment(source)) set_comment(made, *note);
        for (const BrickSlot& slot : source.slots) {
            const std::size_t index = add_slot(made, slot.name.str());
            BrickIds children;
            children.reserve(slot.children.size());
            for (BrickId child : slot.children) children.push_back(copy(from, child));
            set_children(made, index, std::move(children));
        }
        return made;
    }

    Bricks& bricks() { return bricks_; }

private:
    void link(BrickId child, BrickId parent, std::size_t slot_index) {
        Brick& c = bricks_.edit(child);
        c.parent = parent;
        c.parent_slot = static_cast<std::uint16_t>(slot_index);
    }

    Bricks& bricks_;
};

}  // namespace tovani
