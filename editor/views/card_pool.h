#pragma once
// The stage's cards by brick: those on the stage, those parked while their
// brick moves to another slot, those resting out of sight, and those kept
// for a drag. Only cards in and near the viewport are on the stage; a card
// that leaves rests, hidden and still up to date, so that its brick coming
// back into reach (a scroll back, a move, an undo) finds it ready instead of
// building it again. The oldest resting cards beyond RESTING_CARDS are
// deleted.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QPointer>

#include "editor/core/brick_id.h"

class QWidget;

namespace tovani {

class CardFrame;
class SlotFrame;
struct BuiltCard;

class CardPool {
public:
    // Cards kept resting beside those on the stage: a few screenfuls, a few
    // megabytes at most.
    static constexpr std::size_t RESTING_CARDS = 600;

    // Whether a card holds the pressed title of a drag under way.
    using HoldsDrag = std::function<bool(const CardFrame* card)>;
    // Resting cards live hidden in `holder`, which keeps their look.
    CardPool(QWidget* holder, HoldsDrag holds_drag) : holder_(holder), holds_drag_(std::move(holds_drag)) {}

    // The card of `brick` on the stage or resting, or null.
    CardFrame* known(BrickId brick) const;
    // The card of `brick` on the stage, or null.
    CardFrame* on_stage(BrickId brick) const;
    bool resting(const CardFrame* card) const { return resting_.count(card) != 0; }
    // A new card of `brick` and what it registered.
    void add(BrickId brick, BuiltCard& built);
    SlotFrame* slot_frame(BrickId brick, std::string_view slot) const;
    QWidget* editor(BrickId brick, std::string_view key) const;

    // A card that left its slot waits here until another slot takes it.
    void park(BrickId brick, CardFrame* card) { parked_[brick] = card; }
    void unpark(BrickId brick) { parked_.erase(brick); }
    // The parked cards no slot took rest.
    void drop_parked();

    // A card leaves the stage and rests, with the cards inside it. The title
    // being dragged must outlive the drag (the window system hands the
    // pointer's motion and release to the pressed widget, and to no one once
    // it is gone): its card is kept aside until the drag ends instead, where
    // the pool cannot delete it first.
    void retire(CardFrame* card);
    // A resting card (or one inside a resting card) goes back on the stage.
    void wake(CardFrame* card);
    // The card of `brick` goes, wherever it is, with the cards inside it:
    // its brick is drawn anew when it is in reach.
    void drop(BrickId brick);
    // The drag ended: the cards kept for it go.
    void end_drag();

    // Every card goes (a new tree); `on_stage` are the cards now on the stage.
    void clear(const std::vector<CardFrame*>& on_stage);

private:
    // Drops a card and the cards inside it from the maps.
    void forget(CardFrame* card);
    void trim();
    // Takes a card that nothing will show again off the widget tree and
    // deletes it once the event that led here, maybe from inside it, is done.
    static void discard(CardFrame* card);

    // The slot frames of each card and its property editors, to show a value
    // the history put back; by slot name or key.
    struct Parts {
        std::vector<std::pair<std::string, QPointer<SlotFrame>>> slot_frames;
        std::vector<std::pair<std::string, QPointer<QWidget>>> editors;
    };

    QWidget* holder_;
    HoldsDrag holds_drag_;
    std::unordered_map<BrickId, CardFrame*> cards_;
    std::unordered_map<BrickId, Parts> parts_;
    std::unordered_map<BrickId, CardFrame*> parked_;
    std::vector<CardFrame*> kept_for_drag_;
    // The resting cards with the cards inside them, and the order they came
    // to rest in (oldest first; a card that woke meanwhile is skipped).
    std::unordered_set<const CardFrame*> resting_;
    std::deque<CardFrame*> resting_order_;
};

}  // namespace tovani
