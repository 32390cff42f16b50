/*
 * Builds in-memory page trees for the project benchmarks. make creates one brick and sets its
 * properties, and section nests a fixed set of bricks under one section. mixed_page adds the
 * page's animation, function and onload bricks, then appends sections until the running count
 * reaches the request. The count is taken with subtree_size after each whole section, so a page
 * can pass the target by up to one section's bricks.
 */
#pragma once
// Realistic pages of a given size for the project benchmarks: repeated
// sections with headings, text, lists, tables, styled buttons with actions,
// plus animations and functions, all with Chinese texts.

#include <cstddef>
#include <string>

#include "editor/core/brick.h"

namespace tovani::bench {

inline BrickPtr make(const std::string& btype, std::initializer_list<std::pair<const char*, std::string>> values = {}) {
    BrickPtr b = Brick::create(btype);
    for (const auto& [key, value] : values) b->props.set(key, value);
    return b;
}

// One section of about thirty bricks.
inline BrickPtr section(std::size_t n) {
    // The section number appears in the heading, paragraph, input name, button text and the if's
    // value. For n = 7, both the input and the get-input use the name "框7".
    const std::string tag = std::to_string(n);
    BrickPtr s = make("section");
    s->append_child("style", make("bg-color", {{"color", "#F1C40F"}}));
    s->append_child("style", make("radius", {{"size", "12px"}}));
    BrickPtr h = make("h2", {{"text", "第 " + tag + " 节：积木网页"}});
    h->append_child("style", make("text-color", {{"color", "#E74C3C"}}));
    h->append_child("hover", make("set-color", {{"color", "#2ECC71"}}));
    s->append_child("body", h);
    // The text holds a double quote and a backslash, so writers and readers have to escape them to
    // round-trip it.
    s->append_child("body", make("p", {{"text", "这是第 " + tag + " 段说明文字，\"引号\"和\\反斜杠也在里面。"}}));
    BrickPtr list = make("ul");
    for (int i = 0; i < 3; ++i) list->append_child("items", make("li", {{"text", "项目 " + std::to_string(i)}}));
    s->append_child("body", list);
    BrickPtr table = make("table");
    for (int r = 0; r < 2; ++r) {
        BrickPtr row = make("tr");
        for (int c = 0; c < 2; ++c) row->append_child("cells", make("td", {{"text", "格" + std::to_string(r * 2 + c)}}));
        table->append_child("rows", row);
    }
    s->append_child("body", table);
    s->append_child("body", make("input", {{"name", "框" + tag}}));
    BrickPtr button = make("button", {{"text", "按钮 " + tag}});
    button->append_child("style", make("font-size", {{"size", "24px"}}));
    button->append_child("onclick", make("get-input", {{"name", "框" + tag}, {"var", "分数"}}));
    BrickPtr test = make("if", {{"value", tag}});
    test->append_child("then", make("alert", {{"text", "赢了！"}}));
    test->append_child("else", make("add-var", {{"value", "2"}}));
    button->append_child("onclick", test);
    BrickPtr again = make("repeat");
    again->append_child("body", make("wait"));
    again->append_child("body", make("set-text", {{"text", "又点了一次"}}));
    button->append_child("onclick", again);
    s->append_child("body", button);
    s->append_child("body", make("img"));
    s->append_child("body", make("br"));
    return s;
}

// A page of at least `bricks` bricks (to within one section).
inline BrickPtr mixed_page(std::size_t bricks) {
    BrickPtr page = make("page");
    BrickPtr anim = make("define-anim", {{"name", "fadeInUp"}});
    anim->append_child("from", make("opacity", {{"value", "0"}}));
    anim->append_child("to", make("translateY", {{"value", "0"}}));
    page->append_child("animations", anim);
    BrickPtr func = make("define-func");
    func->append_child("body", make("alert"));
    page->append_child("functions", func);
    page->append_child("onload", make("set-var", {{"name", "金币"}}));
    std::size_t total = page->subtree_size();
    // total starts at the page's own bricks, and sections are numbered from 1. If the request is
    // no more than that starting count, no section is added.
    for (std::size_t n = 1; total < bricks; ++n) {
        BrickPtr s = section(n);
        total += s->subtree_size();
        page->append_child("body", s);
    }
    return page;
}

}  // namespace tovani::bench
