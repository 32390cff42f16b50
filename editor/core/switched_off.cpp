/*
 * Builds a frozen snapshot of the store in which every switched-off brick under root is detached
 * from its parent's slot. Only pages flagged as holding a switched-off brick are scanned. Each
 * parent's page is replaced by its own copy the first time it changes, so the reader's pages are
 * left untouched.
 */
#include "editor/core/switched_off.h"

#include <algorithm>

namespace tovani {

FrozenPtr without_disabled(const BrickReader& bricks, BrickId root) {
    if (!bricks.any_disabled()) return nullptr;
    const Brick* top = bricks.find(root);
    if (!top) return nullptr;
    BrickPages pages = bricks.pages();
    std::vector<bool> copied(pages.size());
    bool left_out = false;
    for (const auto& page : bricks.pages()) {
        if (!page || !page->disabled) continue;
        for (const Brick& brick : page->bricks) {
            if (!brick.used || !brick.disabled || !brick.parent || brick.id == root) continue;
            // Bricks held out of the tree (by the history) do not count.
            if (!bricks.contains(*top, brick.id)) continue;
            const std::uint32_t p = brick.parent.index >> kBrickPageBits;
            if (!copied[p]) {
                pages[p] = std::make_shared<BrickPage>(*pages[p]);
                copied[p] = true;
            }
            Brick& parent = pages[p]->bricks[brick.parent.index & (kBrickPageSize - 1)];
            // Only the id leaves the slot, so the brick and its whole subtree drop out of reach
            // from root.
            std::erase(parent.slots.at_mut(brick.parent_slot).children, brick.id);
            left_out = true;
        }
    }
    if (!left_out) return nullptr;
    return std::make_shared<const FrozenTree>(std::move(pages), bricks.names(), root);
}

}  // namespace tovani
