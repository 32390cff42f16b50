#pragma once
// A realistic page of any size, shared by the benchmarks and the tests:
// every block type, in the kinds of places the editor puts them, with
// Chinese texts and characters that need escaping. Header only.

#include <cstddef>
#include <string>

#include "editor/core/brick.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani::trees {

namespace detail {

inline BrickPtr brick(const char* btype) { return Brick::create(builtin_catalogue(), btype); }

inline BrickPtr with(BrickPtr b, const char* key, std::string value) {
    b->props.set(key, std::move(value));
    return b;
}

inline BrickPtr add(const BrickPtr& parent, const char* slot, BrickPtr child) {
    parent->append_child(slot, child);
    return child;
}

// A button whose click runs every kind of action.
inline void add_busy_button(const BrickPtr& parent, std::size_t n) {
    BrickPtr button = add(parent, "body", with(brick("button"), "text", "按钮 " + std::to_string(n)));
    add(button, "style", brick("bg-color"));
    add(button, "onclick", brick("set-var"));
    add(button, "onclick", brick("add-var"));
    BrickPtr loop = add(button, "onclick", brick("repeat"));
    add(loop, "body", brick("wait"));
    add(loop, "body", brick("add-var"));
    BrickPtr check = add(button, "onclick", brick("if"));
    add(check, "then", brick("alert"));
    add(check, "else", brick("goto"));
    add(button, "onclick", brick("get-input"));
    add(button, "onclick", brick("random"));
    add(button, "onclick", brick("call-func"));
    add(button, "onclick", brick("set-text"));
    add(button, "onclick", brick("set-color"));
}

// One section holding every structure type, with styles and events.
inline void add_section(const BrickPtr& page, std::size_t n) {
    BrickPtr section = add(page, "body", brick("section"));
    add(section, "style", brick("center"));
    add(section, "style", brick("radius"));
    add(section, "hover", brick("set-color"));
    add(section, "leave", brick("set-color"));

    BrickPtr title = add(section, "body", with(brick("h1"), "text", "第 " + std::to_string(n) + " 节"));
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
    BrickPtr list = add(section, "body", brick("ul"));
    for (int i = 0; i < 3; ++i) add(list, "items", brick("li"));
    BrickPtr table = add(section, "body", brick("table"));
    for (int r = 0; r < 2; ++r) {
        BrickPtr row = add(table, "rows", brick("tr"));
        for (int c = 0; c < 2; ++c) add(row, "cells", brick("td"));
    }
    BrickPtr select = add(section, "body", brick("select"));
    add(select, "options", brick("option"));
    add(select, "options", brick("option"));
    BrickPtr box = add(section, "body", brick("div"));
    add(box, "body", brick("p"));

    BrickPtr anim = add(page, "animations", with(brick("define-anim"), "name", "anim" + std::to_string(n)));
    add(anim, "from", with(brick("opacity"), "value", "0"));
    add(anim, "to", brick("opacity"));
    BrickPtr func = add(page, "functions", with(brick("define-func"), "name", "func" + std::to_string(n)));
    add(func, "body", brick("alert"));
}

}  // namespace detail

// Bricks one section adds (all sections have the same shape).
inline std::size_t bricks_per_section() {
    static const std::size_t n = [] {
        BrickPtr scratch = Brick::create(builtin_catalogue(), "page");
        detail::add_section(scratch, 1);
        return scratch->subtree_size() - 1;
    }();
    return n;
}

// A page of about `bricks` bricks (never fewer): a page-load handler and as
// many full sections as it takes.
inline BrickPtr mixed_page(std::size_t bricks) {
    BrickPtr page = Brick::create(builtin_catalogue(), "page");
    detail::add(page, "onload", detail::brick("set-var"));
    std::size_t count = 2;
    for (std::size_t n = 1; count < bricks; ++n, count += bricks_per_section()) detail::add_section(page, n);
    return page;
}

}  // namespace tovani::trees
