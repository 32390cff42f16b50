#pragma once
// A subtree that is not part of the page: a new one on its way in, or one
// that left and that an undo step keeps to put back. It owns its bricks:
// when the handle goes while the subtree is still out, its bricks are freed
// and their ids name nothing from then on.

#include <memory>
#include <utility>

#include "editor/core/brick_store.h"

namespace tovani {

class DetachedSubtree {
public:
    DetachedSubtree() = default;
    DetachedSubtree(std::weak_ptr<BrickStore> store, BrickId root) : store_(std::move(store)), root_(root) {}
    DetachedSubtree(DetachedSubtree&& other) noexcept
        : store_(std::move(other.store_)), root_(std::exchange(other.root_, {})) {}
    DetachedSubtree& operator=(DetachedSubtree&& other) noexcept {
        if (this != &other) {
            free();
            store_ = std::move(other.store_);
            root_ = std::exchange(other.root_, {});
        }
        return *this;
    }
    DetachedSubtree(const DetachedSubtree&) = delete;
    DetachedSubtree& operator=(const DetachedSubtree&) = delete;
    ~DetachedSubtree() { free(); }

    BrickId id() const { return root_; }
    explicit operator bool() const { return static_cast<bool>(root_); }
    // The tree took the subtree in: the handle owns nothing any more.
    BrickId release() { return std::exchange(root_, {}); }

private:
    void free() {
        if (!root_) return;
        if (const auto store = store_.lock()) store->free_subtree(root_);
        root_ = {};
    }

    std::weak_ptr<BrickStore> store_;
    BrickId root_;
};

}  // namespace tovani
