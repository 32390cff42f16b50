/*
 * Builds bricks and copies of them, and answers where a brick sits in its tree. Bricks are held
 * through shared pointers made with a Token tag, and children are owned by their parent's slot
 * lists. Each child keeps a raw back link to its parent and the name of its slot. create,
 * append_child and deep_copy set those links, and contains and index_in_parent walk them.
 */
#include "editor/core/brick.h"

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"

namespace tovani {

// An unknown type throws before anything is built. A property whose kind is missing from
// KIND_DEFAULT also throws, and the half-built brick is discarded.
BrickPtr Brick::create(const Catalogue& catalogue, const std::string& btype) {
    const BlockDef* def = catalogue.find(btype);
    if (!def) throw TovaniError("未知的积木类型：" + btype);

    auto brick = std::make_shared<Brick>(Token{});
    brick->btype = btype;
    const TypeDefaults* type_defaults = catalogue.defaults(btype);
    for (const auto& prop : def->props) {
        const auto kind = KIND_DEFAULT.find(prop.kind);
        if (kind == KIND_DEFAULT.end())
            throw TovaniError("积木「" + def->label + "」（" + btype + "）的属性 " + prop.key + " 用了未知的种类：" +
                              prop.kind);
        // The kind's default is the fallback; the type's own default for that key, when the
        // catalogue has one, replaces it.
        std::string value = kind->second;
        if (type_defaults) {
            const auto own = type_defaults->find(prop.key);
            if (own != type_defaults->end()) value = own->second;
        }
        brick->props.set(prop.key, std::move(value));
    }
    // Declared slots start empty, and a name listed twice adds only one slot.
    for (const auto& slot : def->slots)
        if (!brick->slots.contains(slot.name)) brick->slots.set(slot.name, {});
    return brick;
}

// Has no properties and no slots, so append_child on such a brick always throws.
BrickPtr Brick::create_unknown(const std::string& btype) {
    auto brick = std::make_shared<Brick>(Token{});
    brick->btype = btype;
    return brick;
}

// A missing slot throws and leaves child untouched. The child is not taken out of any earlier
// parent's list, so a caller moving a brick must remove it there first.
void Brick::append_child(const std::string& slot_name, BrickPtr child) {
    BrickList* list = slots.find(slot_name);
    if (!list) throw TovaniError("积木 " + btype + " 没有名为 " + slot_name + " 的槽");
    child->parent = this;
    child->parent_slot = slot_name;
    list->push_back(std::move(child));
}

// Also true when other is this brick itself; a null other gives false.
bool Brick::contains(const Brick* other) const {
    // Up the back links: a brick's depth, not its subtree's size.
    for (const Brick* b = other; b; b = b->parent)
        if (b == this) return true;
    return false;
}

// Gives 0 for a brick with no parent or when the parent lacks the named slot. Gives the list's
// size when this brick is not in its parent's list.
std::size_t Brick::index_in_parent() const {
    if (!parent || !parent_slot) return 0;
    const BrickList* list = parent->slot(*parent_slot);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return i;
    return list->size();
}

// Each copied child's back link points at the new copy. shallow_copy does not set the top copy's
// parent.
BrickPtr Brick::deep_copy() const {
    BrickPtr copy = shallow_copy();
    for (const auto& [name, children] : slots) {
        // find cannot fail here, because shallow_copy created every slot name of the source.
        BrickList& copies = *copy->slots.find(name);
        copies.reserve(children.size());
        for (const BrickPtr& child : children) {
            BrickPtr c = child->deep_copy();
            c->parent = copy.get();
            c->parent_slot = name;
            copies.push_back(std::move(c));
        }
    }
    return copy;
}

BrickPtr Brick::shallow_copy() const {
    auto copy = std::make_shared<Brick>(Token{});
    copy->btype = btype;
    copy->props = props;
    copy->slots.reserve(slots.size());
    for (const auto& [name, children] : slots) copy->slots.set(name, {});
    return copy;
}

// Recursion counts this brick plus all descendants, so stack use grows with the tree's depth.
std::size_t Brick::subtree_size() const {
    std::size_t n = 1;
    for (const auto& [name, children] : slots)
        for (const auto& child : children) n += child->subtree_size();
    return n;
}

// Falls back to the raw type name for a type the catalogue does not know.
std::string Brick::display_name(const Catalogue& catalogue) const {
    const BlockDef* def = catalogue.find(btype);
    return def ? def->label : btype;
}

}  // namespace tovani
