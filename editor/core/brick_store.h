#pragma once
// Where the bricks of a tree live, and frozen copies of them.
//
// Storage is a table of pages of bricks. A brick's id is its place in the
// table and the generation of its page: places are handed out in order and
// never used twice within a page's generation, so an id names one brick or,
// once that brick is freed, nothing. A page whose bricks are all freed is let
// go, and its place comes back later under the next generation.
//
// Frozen copies share the pages. Freezing copies the table of pages (a few
// thousand pointers at a million bricks), not the bricks; the first write to
// a page that a frozen copy still holds copies that page (its bricks' property
// sets stay shared until they are written themselves). So a frozen copy never
// changes, and freezing after an edit costs the same at any size.
//
// Threads: the live storage is read and written on one thread (the window's).
// A frozen copy is read on any thread, by any number of readers at once, and
// may be let go on any thread. A Batch makes new bricks on another thread (a
// project read on a worker) in pages of its own, which join the storage in
// one step (`adopt`) on the storage's thread. Names are interned thread-safely.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/name_table.h"

namespace tovani {

inline constexpr unsigned kBrickPageBits = 9;
inline constexpr std::uint32_t kBrickPageSize = 1u << kBrickPageBits;  // 512 bricks

// A brick's note, by its place in the page. Notes are rare: a page keeps
// the few it has beside its bricks instead of every brick a field for one.
struct PageComment {
    std::uint16_t place;
    std::string text;
};

struct BrickPage {
    std::uint32_t generation = 1;
    std::uint32_t filled = 0;    // places handed out, from the start
    std::uint32_t live = 0;      // bricks not freed
    std::uint32_t disabled = 0;  // bricks switched off, so a page without any is passed over
    std::vector<PageComment> comments;  // sorted by place
    std::array<Brick, kBrickPageSize> bricks;

    const std::string* comment(std::uint32_t place) const;
    // An empty text takes the note away.
    void set_comment(Brick& brick, std::uint32_t place, std::string text);
    void set_disabled(Brick& brick, bool disabled);
    // What the page keeps for `brick` beside it goes (the brick is freed).
    void forget_marks(Brick& brick, std::uint32_t place);
};
using BrickPages = std::vector<std::shared_ptr<BrickPage>>;

// Read access to bricks by id: the live storage and its frozen copies.
class BrickReader {
public:
    // The brick `id` names, or nullptr when it is gone (or never was).
    const Brick* find(BrickId id) const {
        const std::uint32_t p = id.index >> kBrickPageBits;
        if (p >= pages_.size()) return nullptr;
        const BrickPage* page = pages_[p].get();
        if (!page || page->generation != id.generation) return nullptr;
        const Brick& brick = page->bricks[id.index & (kBrickPageSize - 1)];
        return brick.used ? &brick : nullptr;
    }
    // The brick `id` names, which the caller knows is there.
    const Brick& at(BrickId id) const;

    // The parent of `brick`, or nullptr for a root.
    const Brick* parent_of(const Brick& brick) const { return brick.parent ? find(brick.parent) : nullptr; }
    // The name of the parent's slot that holds `brick`; empty for a root.
    const std::string& parent_slot_name(const Brick& brick) const;
    // The list that holds `brick`, or nullptr for a root.
    const BrickIds* siblings(const Brick& brick) const;
    // Position in the parent's slot list; 0 for a root.
    std::size_t index_in_parent(const Brick& brick) const;
    // Whether `other` is `ancestor` or lies in its subtree (up the parent links).
    bool contains(const Brick& ancestor, BrickId other) const;
    // The top of the subtree that holds `brick`.
    const Brick& top_of(const Brick& brick) const;
    // Number of bricks in the subtree, `root` included; counting stops at
    // `most`.
    std::size_t subtree_size(BrickId root, std::size_t most = SIZE_MAX) const;
    // The note of `brick`, or nullptr.
    const std::string* comment(const Brick& brick) const;
    // Whether any brick of the storage, in a tree or held out of it, is
    // switched off: a look at each page, not at each brick.
    bool any_disabled() const;

    const std::shared_ptr<NameTable>& names() const { return names_; }
    // The pages themselves, for counting what two copies share.
    const BrickPages& pages() const { return pages_; }

protected:
    BrickReader() = default;
    BrickReader(BrickPages pages, std::shared_ptr<NameTable> names)
        : pages_(std::move(pages)), names_(std::move(names)) {}

    BrickPages pages_;
    std::shared_ptr<NameTable> names_;
};

// The bricks of a tree as they were when it was frozen, and its root.
class FrozenTree : public BrickReader {
public:
    FrozenTree(BrickPages pages, std::shared_ptr<NameTable> names, BrickId root)
        : BrickReader(std::move(pages), std::move(names)), root_(root) {}
    BrickId root_id() const { return root_; }
    const Brick& root() const { return at(root_); }

private:
    BrickId root_;
};
using FrozenPtr = std::shared_ptr<const FrozenTree>;

// Hands out page places to a storage and to its batches, on any thread.
class PagePlaces {
public:
    struct Place {
        std::uint32_t page;
        std::uint32_t generation;
    };
    Place take();
    // A page that will not be used (a batch given up, a page let go).
    void give_back(std::uint32_t page, std::uint32_t generation);

private:
    std::mutex mutex_;
    std::uint32_t next_ = 0;
    std::vector<Place> returned_;  // with the generation to use next
};

class BrickStore : public BrickReader {
public:
    BrickStore();
    BrickStore(const BrickStore&) = delete;
    BrickStore& operator=(const BrickStore&) = delete;

    NameTable& name_table() { return *names_; }
    Name name(std::string_view text) { return Name(names_->intern(text)); }

    // ---- writing: on the storage's thread ----

    // A new brick of `btype` with no properties, slots or parent.
    BrickId make(Name btype);
    // The brick for writing; its page is copied first when a frozen copy holds it.
    Brick& edit(BrickId id);
    // Slot `slot` of `brick` for writing, or nullptr when it has none.
    BrickIds* edit_slot(BrickId brick, std::string_view slot);
    BrickIds& edit_slot(BrickId brick, std::size_t slot_index);
    // The marks of a card (brick.h); an empty note is no note.
    void set_collapsed(BrickId id, bool collapsed) { edit(id).collapsed = collapsed; }
    void set_disabled(BrickId id, bool disabled);
    void set_comment(BrickId id, std::string text);
    // Frees `root` and its subtree. Pages left empty go to `released()`.
    void free_subtree(BrickId root);

    // The frozen copy of the subtree of `root` as it is now.
    FrozenPtr freeze(BrickId root) const;

    // Pages let go by frees and edits, for whoever can drop them where a
    // large free does not hold the window.
    std::vector<std::shared_ptr<const BrickPage>> take_released() { return std::exchange(released_, {}); }

    // New bricks made on any thread, in pages of their own; they join the
    // storage with `adopt`. Ids are final from the start.
    class Batch {
    public:
        Batch(Batch&&) noexcept = default;
        Batch& operator=(Batch&&) noexcept = default;
        ~Batch();

        BrickId make(Name btype);
        Brick& edit(BrickId id);  // a brick of this batch
        void set_collapsed(BrickId id, bool collapsed) { edit(id).collapsed = collapsed; }
        void set_disabled(BrickId id, bool disabled);
        void set_comment(BrickId id, std::string text);
        const Brick& at(BrickId id) const { return const_cast<Batch*>(this)->edit(id); }
        Name name(std::string_view text) { return Name(names_->intern(text)); }
        std::size_t size() const { return made_; }
        // The bricks of `other` (a batch of the same storage) join this one.
        void take_in(Batch&& other);

    private:
        friend class BrickStore;
        BrickPage& page_of(BrickId id);
        Batch(std::shared_ptr<PagePlaces> places, std::shared_ptr<NameTable> names)
            : places_(std::move(places)), names_(std::move(names)) {}
        std::shared_ptr<PagePlaces> places_;
        std::shared_ptr<NameTable> names_;
        std::vector<std::pair<std::uint32_t, std::shared_ptr<BrickPage>>> pages_;
        std::vector<BrickPage*> by_page_;  // indexed by page place
        std::size_t made_ = 0;
    };
    Batch batch() const { return Batch(places_, names_); }
    // Makes batches of this storage anywhere, for readers that may need
    // several (a second thread, a second try). Keeps nothing of the bricks.
    class BatchMaker {
    public:
        Batch batch() const { return Batch(places_, names_); }

    private:
        friend class BrickStore;
        BatchMaker(std::shared_ptr<PagePlaces> places, std::shared_ptr<NameTable> names)
            : places_(std::move(places)), names_(std::move(names)) {}
        std::shared_ptr<PagePlaces> places_;
        std::shared_ptr<NameTable> names_;
    };
    BatchMaker batch_maker() const { return BatchMaker(places_, names_); }
    // The batch's bricks join the storage; their ids stay.
    void adopt(Batch&& batch);

    // Bricks in use, for the memory count.
    std::size_t live_bricks() const { return live_; }

private:
    BrickPage& page_for_writing(std::uint32_t p);
    void free_one(Brick& brick, std::uint32_t page);

    std::shared_ptr<PagePlaces> places_;
    std::uint32_t open_page_ = UINT32_MAX;  // where single bricks are made
    std::size_t live_ = 0;
    std::vector<std::shared_ptr<const BrickPage>> released_;
};

}  // namespace tovani
