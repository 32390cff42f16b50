#pragma once
// A realistic page of any size, shared by the benchmarks and the tests:
// every block type, in the kinds of places the editor puts them, with
// Chinese texts and characters that need escaping. Header only.

#include <cstddef>
#include <string>

#include "editor/core/brick_builder.h"
#include "editor/core/brick_tree.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

using tovani::testing::builtin_catalogue;

namespace tovani::trees {

namespace detail {

// Builds into any storage through its builder.
template <class Bricks>
struct PageBuilder {
    BrickBuilder<Bricks>& b;

    BrickId brick(const char* btype) { return b.create(builtin_catalogue(), btype); }
    BrickId with(BrickId id, const char* key, std::string value) {
        b.set_prop(id, key, std::move(value));
        return id;
    }
    BrickId add(BrickId parent, const char* slot, BrickId child) {
        b.append_child(parent, slot, child);
        return child;
    }

    // A button whose click runs every kind of action.
    void add_busy_button(BrickId parent, std::size_t n) {
        BrickId button = add(parent, "body", with(brick("button"), "text", "按钮 " + std::to_string(n)));
        add(button, "style", brick("bg-color"));
        add(button, "onclick", brick("set-var"));
        add(button, "onclick", brick("add-var"));
        BrickId loop = add(button, "onclick", brick("repeat"));
        add(loop, "body", brick("wait"));
        add(loop, "body", brick("add-var"));
        BrickId check = add(button, "onclick", brick("if"));
        add(check, "then", brick("alert"));
        add(check, "else", brick("goto"));
        add(button, "onclick", brick("get-input"));
        add(button, "onclick", brick("random"));
        add(button, "onclick", brick("call-func"));
        add(button, "onclick", brick("set-text"));
        add(button, "onclick", brick("set-color"));
    }

    // One section holding every structure type, with styles and events.
    void add_section(BrickId page, std::size_t n) {
        BrickId section = add(page, "body", brick("section"));
        add(section, "style", brick("center"));
        add(section, "style", brick("radius"));
        add(section, "hover", brick("set-color"));
        add(section, "leave", brick("set-color"));

        BrickId title = add(section, "body", with(brick("h1"), "text", "第 " + std::to_string(n) + " 节"));
        for (const char* style : {"text-color", "font-size", "opacity", "rotate", "scale", "translateX", "translateY",
                                  "use-anim", "bold"})
            add(title, "style", brick(style));
        add(section, "body", brick("h2"));
        add(section, "body", brick("h3"));
        add(section, "body", with(brick("p"), "text", "价格 < 100 & \"包邮\"，快来看看吧！"));
        add(section, "body", brick("span"));
        add(add(section, "body", brick("a")), "hover", brick("alert"));
        add(section, "body", brick("img"));
        add(section, "body", brick("video"));
        add(section, "body", brick("br"));
        add(section, "body", brick("hr"));
        add(section, "body", brick("input"));
        add_busy_button(section, n);
        BrickId list = add(section, "body", brick("ul"));
        for (int i = 0; i < 3; ++i) add(list, "items", brick("li"));
        BrickId table = add(section, "body", brick("table"));
        for (int r = 0; r < 2; ++r) {
            BrickId row = add(table, "rows", brick("tr"));
            for (int c = 0; c < 2; ++c) add(row, "cells", brick("td"));
        }
        BrickId select = add(section, "body", brick("select"));
        add(select, "options", brick("option"));
        add(select, "options", brick("option"));
        BrickId box = add(section, "body", brick("div"));
        add(box, "body", brick("p"));

        BrickId anim = add(page, "animations", with(brick("define-anim"), "name", "anim" + std::to_string(n)));
        add(anim, "from", with(brick("opacity"), "value", "0"));
        add(anim, "to", brick("opacity"));
        BrickId func = add(page, "functions", with(brick("define-func"), "name", "func" + std::to_string(n)));
        add(func, "body", brick("alert"));
    }
};

}  // namespace detail

// Bricks one section adds (all sections have the same shape).
inline std::size_t bricks_per_section() {
    static const std::size_t n = [] {
        BrickStore store;
        BrickBuilder<BrickStore> builder(store);
        detail::PageBuilder<BrickStore> page{builder};
        const BrickId scratch = page.brick("page");
        page.add_section(scratch, 1);
        return store.subtree_size(scratch) - 1;
    }();
    return n;
}

// A page of about `bricks` bricks (never fewer): a page-load handler and as
// many full sections as it takes. Its root, without a parent.
template <class Bricks>
BrickId mixed_page(BrickBuilder<Bricks>& builder, std::size_t bricks) {
    detail::PageBuilder<Bricks> page{builder};
    const BrickId root = page.brick("page");
    page.add(root, "onload", page.brick("set-var"));
    std::size_t count = 2;
    for (std::size_t n = 1; count < bricks; ++n, count += bricks_per_section()) page.add_section(root, n);
    return root;
}

// The same page in the tests' scratch storage.
inline testing::TestBrick mixed_page(std::size_t bricks) {
    auto builder = testing::scratch_builder();
    return {mixed_page(builder, bricks)};
}

// The same page in `tree`'s storage, out of the tree.
inline DetachedSubtree mixed_page(BrickTree& tree, std::size_t bricks) {
    auto builder = tree.builder();
    return tree.detached(mixed_page(builder, bricks));
}

}  // namespace tovani::trees
