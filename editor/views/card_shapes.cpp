/*
 * Measures and caches the shape of a card for each kind of brick: its height, width, slot tops and
 * child sides. The measures are taken once from a sample widget built for the brick. of() first
 * tries a small table indexed by a hash of the brick's type and its parent's type. It then tries
 * the cache by the key from key_of, and only then builds a sample. known() hands out a shared
 * snapshot of the cache, which is made again after the cache changes.
 */
#include "editor/views/card_shapes.h"

#include <QLayout>
#include <QWidget>

#include "editor/core/brick_moves.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

CardShapes::CardShapes(const Catalogue& catalogue, const BrickReader& bricks, SampleCard sample)
    : catalogue_(catalogue), bricks_(bricks), sample_(std::move(sample)) {}

std::string CardShapes::key_of(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                              bool note_open) {
    // The key holds the type, then one of two marks for a child or a root brick. A collapsed or
    // commented child adds its own mark, and a misplacement note adds its text. A type missing
    // from the catalogue adds each slot name after a separator, since its shape depends on those
    // slots.
    std::string key = brick.btype;
    key += brick.parent ? '\1' : '\2';
    if (brick.parent && brick.collapsed) key += '\4';
    if (brick.parent && (brick.has_comment || note_open)) key += '\5';
    if (const auto note = misplacement(bricks, brick)) key += *note;
    if (!catalogue.find(brick.btype))
        for (const auto& [name, children] : brick.slots) key += '\3' + name.str();
    return key;
}

const CardShape& CardShapes::of(const Brick& brick, bool note_open) {
    const Brick* parent = bricks_.parent_of(brick);
    const std::string_view parent_btype = parent ? std::string_view(parent->btype) : std::string_view();
    // Two type pairs can hash to the same index, so a hit is checked against both stored types
    // before it is used.
    Remembered& remembered_shape = remembered_[remembered_slot(brick.btype, parent_btype)];
    const bool usual = plain(brick) && !note_open;
    if (usual && remembered_shape.shape && brick.btype == remembered_shape.btype &&
        parent_btype == remembered_shape.parent_btype)
        return *remembered_shape.shape;
    // Only plain bricks of a catalogued type with no note open are written into the table.
    const bool known_type = usual && catalogue_.find(brick.btype) != nullptr;
    const auto remembered = [&](const CardShape& shape) -> const CardShape& {
        // The stored pointer is to the shape the cache's shared_ptr holds, so it stays valid until
        // clear().
        if (known_type) remembered_shape = {brick.btype.str(), std::string(parent_btype), &shape};
        return shape;
    };
    std::string key = key_of(catalogue_, bricks_, brick, note_open);
    if (const auto it = shapes_.find(key); it != shapes_.end()) return remembered(*it->second);

    QWidget* sample = sample_(brick, static_cast<bool>(brick.parent), note_open);
    auto shape = std::make_shared<CardShape>();
    shape->height = sample->sizeHint().height();
    shape->width = sample->sizeHint().width();
    QLayout* layout = sample->layout();
    const QMargins card_sides = layout->contentsMargins();
    // Example: with a card top margin of 8, a first part 24 high and a slot frame with top margin
    // 4, the slot top is 8 + 24 + 4 = 36.
    int y = card_sides.top();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* part = layout->itemAt(i)->widget();
        if (!part) continue;
        if (auto* frame = qobject_cast<SlotFrame*>(part)) {
            const QMargins slot_sides = frame->layout()->contentsMargins();
            shape->slot_tops.push_back(y + slot_sides.top());
            // When a card has several slot frames, the last frame's sides are the ones kept.
            shape->child_sides = card_sides.left() + card_sides.right() + slot_sides.left() + slot_sides.right();
        }
        y += part->sizeHint().height();
    }
    delete sample;
    // Resetting the snapshot makes the next known() copy the cache with the new shape in it.
    // Snapshots already handed out keep their old contents.
    snapshot_.reset();  // a worker's snapshot stays as it was
    const CardShape& kept = *shapes_.emplace(std::move(key), std::move(shape)).first->second;
    return remembered(kept);
}

void CardShapes::clear() {
    shapes_.clear();
    snapshot_.reset();
    remembered_ = {};
}

std::shared_ptr<const CardShapes::Known> CardShapes::known() const {
    // The snapshot is a copy of the cache, made lazily and shared until the cache changes.
    if (!snapshot_) snapshot_ = std::make_shared<const Known>(shapes_);
    return snapshot_;
}

std::size_t CardShapes::remembered_slot(std::string_view btype, std::string_view parent_btype) {
    const std::hash<std::string_view> hash;
    // The two hashes are combined and reduced modulo REMEMBERED to give an index into the table.
    return (hash(btype) * 31 + hash(parent_btype)) % REMEMBERED;
}

}  // namespace tovani
