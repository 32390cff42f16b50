/*
 * Keeps the stage's cards by brick, together with each card's slot frames and editors. add
 * registers a built card. retire either puts it to rest, with its inner cards, or sets it aside
 * while it holds a drag. wake brings a resting card back. trim deletes the oldest resting cards
 * beyond the limit. drop removes one brick's card for good, and clear removes them all. cards_ and
 * parts_ cover cards on the stage and resting ones. resting_ and resting_order_ track the rest,
 * and kept_for_drag_ waits for end_drag.
 */
#include "editor/views/card_pool.h"

#include <algorithm>

#include <QLayout>
#include <QWidget>

#include "editor/views/card_builder.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

CardFrame* CardPool::known(BrickId brick) const {
    const auto it = cards_.find(brick);
    return it == cards_.end() ? nullptr : it->second;
}

CardFrame* CardPool::on_stage(BrickId brick) const {
    CardFrame* card = known(brick);
    // A resting card is known but not on the stage.
    return card && !resting_.count(card) ? card : nullptr;
}

void CardPool::add(BrickId brick, BuiltCard& built) {
    cards_[brick] = built.card;
    Parts& parts = parts_[brick];
    // Re-adding a brick replaces its old parts instead of appending to them.
    parts = Parts{};
    for (auto& [name, frame] : built.slot_frames) parts.slot_frames.emplace_back(std::move(name), frame);
    for (auto& [key, editor] : built.editors) parts.editors.emplace_back(std::move(key), editor);
}

SlotFrame* CardPool::slot_frame(BrickId brick, std::string_view slot) const {
    const auto it = parts_.find(brick);
    if (it == parts_.end()) return nullptr;
    for (const auto& [name, frame] : it->second.slot_frames)
        if (name == slot) return frame;
    return nullptr;
}

QWidget* CardPool::editor(BrickId brick, std::string_view key) const {
    const auto it = parts_.find(brick);
    if (it == parts_.end()) return nullptr;
    for (const auto& [name, editor] : it->second.editors)
        if (name == key) return editor;
    return nullptr;
}

void CardPool::drop_parked() {
    // A parked card that no slot took goes through retire, so it either rests or is kept for the
    // drag.
    for (auto& [brick, card] : parked_) retire(card);
    parked_.clear();
}

void CardPool::forget(CardFrame* card) {
    QList<CardFrame*> gone = card->findChildren<CardFrame*>();
    gone.prepend(card);
    for (CardFrame* c : gone) {
        resting_.erase(c);
        // A brick's slot frames and editors live in its card: they go with it,
        // unless the brick has been drawn again elsewhere meanwhile.
        const auto it = cards_.find(c->brick());
        // The map may already point at a newer card of the same brick. That entry belongs to the
        // newer card and stays.
        if (it == cards_.end() || it->second != c) continue;
        cards_.erase(it);
        parts_.erase(c->brick());
    }
}

void CardPool::retire(CardFrame* card) {
    // A card holding the drag leaves the maps but is not deleted until end_drag.
    if (holds_drag_ && holds_drag_(card)) {
        forget(card);
        kept_for_drag_.push_back(card);
        return;
    }
    resting_.insert(card);
    // Inner cards are marked too, so resting() is true for them and on_stage() gives null for
    // their bricks.
    for (CardFrame* inner : card->findChildren<CardFrame*>()) resting_.insert(inner);
    // Only the outer card enters the order, so trim deletes whole trees.
    resting_order_.push_back(card);
    trim();
}

void CardPool::wake(CardFrame* card) {
    // erase returns 0 for a card that is not resting; its inner cards are then left as they are.
    if (!resting_.erase(card)) return;
    for (CardFrame* inner : card->findChildren<CardFrame*>()) resting_.erase(inner);
}

void CardPool::drop(BrickId brick) {
    CardFrame* card = known(brick);
    if (!card) return;
    parked_.erase(brick);
    // The card leaves its layout before it is hidden, so the slot no longer keeps room for it.
    if (QWidget* holder = card->parentWidget(); holder && holder->layout()) holder->layout()->removeWidget(card);
    card->hide();
    forget(card);
    if (holds_drag_ && holds_drag_(card)) {
        kept_for_drag_.push_back(card);
        return;
    }
    discard(card);
}

void CardPool::end_drag() {
    for (CardFrame* card : kept_for_drag_) card->deleteLater();
    kept_for_drag_.clear();
}

void CardPool::trim() {
    // Entries of cards that woke, or went with an older one, are skipped;
    // only a card still resting is touched.
    while (resting_.size() > RESTING_CARDS && !resting_order_.empty()) {
        // resting_ counts inner cards too, so a deep tree can push the count over the limit by
        // itself. The loop deletes the oldest trees that still rest until the count fits.
        CardFrame* oldest = resting_order_.front();
        resting_order_.pop_front();
        if (!resting_.count(oldest)) continue;
        forget(oldest);
        discard(oldest);
    }
    // Stale entries pile up as cards wake. Past 1200 entries they are swept out in one pass.
    if (resting_order_.size() > 2 * RESTING_CARDS)
        std::erase_if(resting_order_, [this](CardFrame* card) { return !resting_.count(card); });
}

void CardPool::discard(CardFrame* card) {
    // Unparenting takes the card off the widget tree at once, and deleteLater waits for the
    // current event to finish.
    card->setParent(nullptr);
    card->deleteLater();
}

void CardPool::clear(const std::vector<CardFrame*>& on_stage) {
    for (CardFrame* card : on_stage) discard(card);
    // The direct children of the holder are the resting cards. Cards kept for a drag are not
    // touched here.
    for (CardFrame* card : holder_->findChildren<CardFrame*>(QString(), Qt::FindDirectChildrenOnly)) discard(card);
    resting_.clear();
    resting_order_.clear();
    cards_.clear();
    parts_.clear();
    parked_.clear();
}

}  // namespace tovani
