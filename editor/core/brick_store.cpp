/*
 * Keeps bricks in fixed-size pages held by shared pointers; each page has one generation carried
 * by all its bricks' ids, counts of filled and live places, a disabled count and a note list
 * sorted by place. BrickStore writes by first copying any page that another owner still shares, so
 * a frozen copy never sees the change. PagePlaces hands out page places under a lock, so a Batch
 * on another thread can fill pages of its own that adopt or take_in later move over. A page whose
 * bricks are all freed returns to PagePlaces under the next generation, so old ids stop matching.
 */
#include "editor/core/brick_store.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tovani {
namespace {

// make builds an index as page << kBrickPageBits | place; these two take it apart again.
std::uint32_t page_of(BrickId id) { return id.index >> kBrickPageBits; }
std::uint32_t place_in_page(BrickId id) { return id.index & (kBrickPageSize - 1); }

[[noreturn]] void gone(BrickId id) {
    throw std::out_of_range("no brick " + std::to_string(id.index) + "/" + std::to_string(id.generation));
}

}  // namespace

// ---- what a page keeps beside its bricks ----

namespace {
auto comment_at(std::vector<PageComment>& comments, std::uint32_t place) {
    return std::lower_bound(comments.begin(), comments.end(), place,
                            [](const PageComment& c, std::uint32_t p) { return c.place < p; });
}
}  // namespace

const std::string* BrickPage::comment(std::uint32_t place) const {
    const auto it = std::lower_bound(comments.begin(), comments.end(), place,
                                     [](const PageComment& c, std::uint32_t p) { return c.place < p; });
    return it != comments.end() && it->place == place ? &it->text : nullptr;
}

void BrickPage::set_comment(Brick& brick, std::uint32_t place, std::string text) {
    const auto it = comment_at(comments, place);
    const bool there = it != comments.end() && it->place == place;
    // Empty text removes the note, text for a place that has one replaces it, and other text goes
    // in at its sorted position; has_comment then follows whatever the list now holds.
    if (text.empty()) {
        if (there) comments.erase(it);
    } else if (there) {
        it->text = std::move(text);
    } else {
        comments.insert(it, PageComment{static_cast<std::uint16_t>(place), std::move(text)});
    }
    brick.has_comment = comment(place) != nullptr;
}

void BrickPage::set_disabled(Brick& brick, bool on) {
    // Returning on no change keeps the page's count equal to its disabled bricks, which
    // any_disabled relies on.
    if (brick.disabled == on) return;
    brick.disabled = on;
    if (on) ++disabled;
    else --disabled;
}

// Runs before a place is wiped so the page's disabled count and notes keep nothing for a brick
// that is gone; collapsed lives only in the brick and goes with it.
void BrickPage::forget_marks(Brick& brick, std::uint32_t place) {
    set_disabled(brick, false);
    if (brick.has_comment) set_comment(brick, place, {});
}

// ---- reading ----

const Brick& BrickReader::at(BrickId id) const {
    if (const Brick* brick = find(id)) return *brick;
    gone(id);
}

const std::string& BrickReader::parent_slot_name(const Brick& brick) const {
    static const std::string none;
    const Brick* parent = parent_of(brick);
    // A static empty string, so the reference stays good for a root or for a slot index the parent
    // no longer has.
    if (!parent || brick.parent_slot >= parent->slots.size()) return none;
    return parent->slots[brick.parent_slot].name.str();
}

const BrickIds* BrickReader::siblings(const Brick& brick) const {
    const Brick* parent = parent_of(brick);
    if (!parent || brick.parent_slot >= parent->slots.size()) return nullptr;
    return &parent->slots[brick.parent_slot].children;
}

std::size_t BrickReader::index_in_parent(const Brick& brick) const {
    const BrickIds* list = siblings(brick);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == brick.id) return i;
    return list->size();
}

// True when other is ancestor itself or lies below it; an id that names no brick gives false.
bool BrickReader::contains(const Brick& ancestor, BrickId other) const {
    // Up the parent links: the depth, not the subtree's size.
    for (const Brick* b = find(other); b; b = parent_of(*b))
        if (b->id == ancestor.id) return true;
    return false;
}

const Brick& BrickReader::top_of(const Brick& brick) const {
    const Brick* top = &brick;
    while (const Brick* up = parent_of(*top)) top = up;
    return *top;
}

std::size_t BrickReader::subtree_size(BrickId root, std::size_t most) const {
    std::size_t n = 0;
    std::vector<BrickId> stack{root};
    // Counting stops at most, so the result is the smaller of the subtree's size and most; ids
    // that name no brick are skipped, not counted.
    while (!stack.empty() && n < most) {
        const Brick* b = find(stack.back());
        stack.pop_back();
        if (!b) continue;
        ++n;
        for (const BrickSlot& slot : b->slots) stack.insert(stack.end(), slot.children.begin(), slot.children.end());
    }
    return n;
}

const std::string* BrickReader::comment(const Brick& brick) const {
    // The flag spares the search for bricks without a note; a page past the end or already
    // released gives none.
    if (!brick.has_comment) return nullptr;
    const std::uint32_t p = page_of(brick.id);
    return p < pages_.size() && pages_[p] ? pages_[p]->comment(place_in_page(brick.id)) : nullptr;
}

bool BrickReader::any_disabled() const {
    for (const auto& page : pages_)
        if (page && page->disabled) return true;
    return false;
}

// ---- page places ----

PagePlaces::Place PagePlaces::take() {
    std::lock_guard lock(mutex_);
    if (!returned_.empty()) {
        const Place place = returned_.back();
        returned_.pop_back();
        return place;
    }
    // Page numbers must still fit in the index after the shift by kBrickPageBits; a new place
    // starts at generation 1, as 0 means no brick.
    if (next_ >= (UINT32_MAX >> kBrickPageBits)) throw std::length_error("积木太多了，放不下");
    return {next_++, 1};
}

void PagePlaces::give_back(std::uint32_t page, std::uint32_t generation) {
    std::lock_guard lock(mutex_);
    // A place whose generations ran out is not used again.
    if (generation != UINT32_MAX) returned_.push_back({page, generation + 1});
}

// ---- the live storage ----

BrickStore::BrickStore()
    : BrickReader({}, std::make_shared<NameTable>()), places_(std::make_shared<PagePlaces>()) {}

BrickPage& BrickStore::page_for_writing(std::uint32_t p) {
    std::shared_ptr<BrickPage>& page = pages_[p];
    // A page another owner still holds is copied and the copy takes its place in pages_, so that
    // owner keeps the old contents.
    if (page.use_count() > 1) {
        page = std::make_shared<BrickPage>(*page);
    } else {
        // The last frozen copy may just have let go on another thread: its
        // reads happen before this write.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *page;
}

BrickId BrickStore::make(Name btype) {
    // A page is opened when there is none, the open one was released, or it is full; places in a
    // page are filled once in order and never refilled, so no id is handed out twice under one
    // generation.
    if (open_page_ == UINT32_MAX || !pages_[open_page_] || pages_[open_page_]->filled == kBrickPageSize) {
        const PagePlaces::Place place = places_->take();
        if (place.page >= pages_.size()) pages_.resize(place.page + 1);
        auto page = std::make_shared<BrickPage>();
        page->generation = place.generation;
        pages_[place.page] = std::move(page);
        open_page_ = place.page;
    }
    BrickPage& page = page_for_writing(open_page_);
    const std::uint32_t slot = page.filled++;
    ++page.live;
    ++live_;
    Brick& brick = page.bricks[slot];
    brick.id = {(open_page_ << kBrickPageBits) | slot, page.generation};
    brick.btype = btype;
    brick.used = true;
    return brick.id;
}

Brick& BrickStore::edit(BrickId id) {
    // find rejects a stale id before anything is copied, so it throws instead of writing over a
    // reused place.
    if (!find(id)) gone(id);
    return page_for_writing(page_of(id)).bricks[place_in_page(id)];
}

BrickIds* BrickStore::edit_slot(BrickId brick, std::string_view slot) {
    // Checked through the const view first, so asking for a missing slot copies no shared page.
    if (!at(brick).slots.contains(slot)) return nullptr;
    return edit(brick).slots.find_mut(slot);
}

BrickIds& BrickStore::edit_slot(BrickId brick, std::size_t slot_index) {
    return edit(brick).slots.at_mut(slot_index).children;
}

void BrickStore::set_disabled(BrickId id, bool disabled) {
    // edit runs first because it may put a private copy in pages_[p]; the count must change on the
    // page that now holds the brick.
    Brick& brick = edit(id);
    pages_[page_of(id)]->set_disabled(brick, disabled);
}

void BrickStore::set_comment(BrickId id, std::string text) {
    Brick& brick = edit(id);
    pages_[page_of(id)]->set_comment(brick, place_in_page(id), std::move(text));
}

void BrickStore::free_one(Brick& brick, std::uint32_t p) {
    // Marks go first, while the brick still has disabled and has_comment set, so the page's count
    // and notes come back down.
    pages_[p]->forget_marks(brick, place_in_page(brick.id));
    brick = Brick{};
    --live_;
    BrickPage& page = *pages_[p];
    // The open page with room left stays even when empty, since make goes on filling it; a full or
    // no longer open page with nothing live is given back, and if it was open make opens a new
    // one.
    if (--page.live == 0 && (page.filled == kBrickPageSize || p != open_page_)) {
        // Nothing in the page is named any more: its place comes back under
        // the next generation, and the page goes where it can be dropped
        // without holding the window.
        places_->give_back(p, page.generation);
        released_.push_back(std::move(pages_[p]));
        if (p == open_page_) open_page_ = UINT32_MAX;
    }
}

void BrickStore::free_subtree(BrickId root) {
    if (!find(root)) return;
    // Whole pages that the subtree fills (a project read in a batch) go as
    // they are, without copying or clearing them brick by brick.
    std::vector<BrickId> order;
    // Ids are gathered before anything is freed, since freeing a brick clears the slots this walk
    // reads.
    std::vector<BrickId> stack{root};
    while (!stack.empty()) {
        const Brick* b = find(stack.back());
        stack.pop_back();
        if (!b) continue;
        order.push_back(b->id);
        for (const BrickSlot& slot : b->slots) stack.insert(stack.end(), slot.children.begin(), slot.children.end());
    }
    // Pages whose every brick goes are let go whole, decided before any is freed.
    std::vector<std::uint32_t> freed_in_page;
    for (BrickId id : order) {
        const std::uint32_t p = page_of(id);
        if (p >= freed_in_page.size()) freed_in_page.resize(p + 1);
        ++freed_in_page[p];
    }
    std::vector<bool> whole(freed_in_page.size());
    // Example: a page with 5 live bricks, all 5 in the subtree and not open, is whole; with 4 of
    // them it goes brick by brick. A zero count is tested first, so untouched or released pages
    // are never read.
    for (std::uint32_t p = 0; p < freed_in_page.size(); ++p)
        whole[p] = freed_in_page[p] && p != open_page_ && freed_in_page[p] == pages_[p]->live;
    for (BrickId id : order) {
        const std::uint32_t p = page_of(id);
        if (whole[p]) {
            if (!pages_[p]) continue;  // let go already
            // A whole page skips forget_marks and copying: its counts and notes go with it, and an
            // owner that shares it keeps its own pointer.
            live_ -= pages_[p]->live;
            places_->give_back(p, pages_[p]->generation);
            released_.push_back(std::move(pages_[p]));
            continue;
        }
        BrickPage& page = page_for_writing(p);
        free_one(page.bricks[place_in_page(id)], p);
    }
}

FrozenPtr BrickStore::freeze(BrickId root) const { return std::make_shared<const FrozenTree>(pages_, names_, root); }

void BrickStore::adopt(Batch&& batch) {
    for (auto& [p, page] : batch.pages_) {
        if (p >= pages_.size()) pages_.resize(p + 1);
        live_ += page->live;
        pages_[p] = std::move(page);
    }
    // Emptied so the batch's destructor gives back none of the places now in use here.
    batch.pages_.clear();
    batch.by_page_.clear();
    batch.made_ = 0;
}

// ---- batches ----

BrickStore::Batch::~Batch() {
    if (!places_) return;  // moved from
    // Pages never adopted go back under the next generation, so ids made in them name nothing.
    for (auto& [p, page] : pages_) places_->give_back(p, page->generation);
}

BrickId BrickStore::Batch::make(Name btype) {
    if (pages_.empty() || pages_.back().second->filled == kBrickPageSize) {
        const PagePlaces::Place place = places_->take();
        auto page = std::make_shared<BrickPage>();
        page->generation = place.generation;
        pages_.emplace_back(place.page, std::move(page));
    }
    auto& [p, page] = pages_.back();
    // by_page_ is indexed by page number and points into pages_ for page_of's checks; pages the
    // batch does not hold stay nullptr.
    if (p >= by_page_.size()) by_page_.resize(p + 1, nullptr);
    by_page_[p] = page.get();
    const std::uint32_t slot = page->filled++;
    ++page->live;
    ++made_;
    Brick& brick = page->bricks[slot];
    brick.id = {(p << kBrickPageBits) | slot, page->generation};
    brick.btype = btype;
    brick.used = true;
    return brick.id;
}

BrickPage& BrickStore::Batch::page_of(BrickId id) {
    const std::uint32_t p = tovani::page_of(id);
    // The page must belong to this batch with the id's generation, and the place must hold a
    // brick; otherwise gone throws.
    if (p < by_page_.size() && by_page_[p] && by_page_[p]->generation == id.generation &&
        by_page_[p]->bricks[place_in_page(id)].used)
        return *by_page_[p];
    gone(id);
}

Brick& BrickStore::Batch::edit(BrickId id) { return page_of(id).bricks[place_in_page(id)]; }

void BrickStore::Batch::set_disabled(BrickId id, bool disabled) { page_of(id).set_disabled(edit(id), disabled); }

void BrickStore::Batch::set_comment(BrickId id, std::string text) {
    page_of(id).set_comment(edit(id), place_in_page(id), std::move(text));
}

void BrickStore::Batch::take_in(Batch&& other) {
    for (auto& entry : other.pages_) {
        if (entry.first >= by_page_.size()) by_page_.resize(entry.first + 1, nullptr);
        by_page_[entry.first] = entry.second.get();
        pages_.push_back(std::move(entry));
    }
    made_ += other.made_;
    // Cleared so other's destructor gives back nothing that now belongs here.
    other.pages_.clear();
    other.by_page_.clear();
    other.made_ = 0;
}

}  // namespace tovani
