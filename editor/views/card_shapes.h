#pragma once
// The measured parts of each kind of card whose slots are empty: measured
// once on a hidden sample card, then known by the kind's key. A kind of card
// is its type, whether it is the page's, its warning, whether it is folded
// and shows a note and, for a type that left the catalogue, its slots. A change of the catalogue measures them all
// again.
//
// The shapes known so far can be read on another thread (`known`), where a
// large tree is measured; a kind not known yet there is named for the window
// to measure.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"
#include "editor/core/text_hash.h"
#include "editor/views/stage_extents.h"

class QWidget;

namespace tovani {

class CardShapes {
public:
    // A hidden sample card of `brick` with its slots empty, nested or not;
    // the caller deletes it.
    using SampleCard = std::function<QWidget*(const Brick& brick, bool nested, bool note_open)>;
    CardShapes(const Catalogue& catalogue, const BrickReader& bricks, SampleCard sample);

    // The shape of `brick`'s card, measured now if its kind is new; with
    // `note_open`, as it shows with a note being added. The reference stays
    // good until clear(). The window's thread.
    const CardShape& of(const Brick& brick, bool note_open = false);
    void clear();

    // The kind of card `brick` shows in `bricks`.
    static std::string key_of(const Catalogue& catalogue, const BrickReader& bricks, const Brick& brick,
                              bool note_open = false);
    // Whether the card of `brick` is of the plain kind of its type and its
    // parent's type: not folded, and no note.
    static bool plain(const Brick& brick) { return !(brick.parent && (brick.collapsed || brick.has_comment)); }

    // The shapes known now, which stay good while the snapshot is held: for
    // measuring on another thread.
    using Known = std::unordered_map<std::string, std::shared_ptr<const CardShape>, TextHash, std::equal_to<>>;
    std::shared_ptr<const Known> known() const;

private:
    const Catalogue& catalogue_;
    const BrickReader& bricks_;
    SampleCard sample_;
    Known shapes_;
    mutable std::shared_ptr<const Known> snapshot_;  // shared with workers until a shape is added

    // Shapes of bricks of catalogue types by what they depend on: the type
    // and the parent's type (none for the page's own card). Measuring a large
    // tree asks for a shape per brick, and a slot mixes a few types.
    struct Remembered {
        std::string btype;
        std::string parent_btype;
        const CardShape* shape = nullptr;
    };
    static constexpr std::size_t REMEMBERED = 64;
    std::array<Remembered, REMEMBERED> remembered_{};
    static std::size_t remembered_slot(std::string_view btype, std::string_view parent_btype);
};

}  // namespace tovani
