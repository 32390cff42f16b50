/*
 * Checks NameCache, which maps a name to a pointer: find gives the kept pointer or null, remember
 * stores one, and clear empties the cache. The cache may drop names, since some names share slots,
 * but a name must never answer with another name's pointer. Two rounds of find-or-remember run
 * over a map of names, then each answer is checked by address.
 */
#include "editor/core/name_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tovani {
namespace {

// Every built-in type name and a few that share their slots: whatever the
// cache keeps, a name must never answer with another name's value.
TEST(NameCacheTest, AnswersOnlyForTheNameItKeptOrNothing) {
    const char* names[] = {"text-color", "bg-color", "font-size", "radius", "center", "bold", "opacity", "rotate",
                           "scale", "translateX", "translateY", "use-anim", "alert", "goto", "wait", "set-text",
                           "set-color", "set-var", "add-var", "get-input", "random", "if", "repeat", "call-func",
                           "define-anim", "define-func", "page", "section", "h1", "h2", "h3", "p", "span", "a", "img",
                           "video", "br", "hr", "input", "button", "ul", "li", "table", "tr", "td", "select",
                           "option", "div", "", "divx", "xdiv", "h1h1", "图片", "图片图片"};
    std::map<std::string, int> values;
    // Each name gets a distinct number, so a wrong answer shows up as a wrong value.
    for (const char* name : names) values[name] = static_cast<int>(values.size());

    NameCache<const int> cache;
    // The second round meets names remembered in the first, so stored answers get checked too.
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, value] : values) {
            if (const int* known = cache.find(name)) EXPECT_EQ(*known, value) << name;
            else cache.remember(name, &value);
        }
    int kept = 0;
    for (const auto& [name, value] : values) {
        const int* known = cache.find(name);
        if (!known) continue;
        // The answer must be the address of this very map entry, not just an equal value.
        EXPECT_EQ(known, &value) << name;
        ++kept;
    }
    // Besides never answering wrongly, the cache must keep more than half of the names.
    EXPECT_GT(kept, static_cast<int>(values.size()) / 2);

    cache.clear();
    for (const auto& [name, value] : values) EXPECT_EQ(cache.find(name), nullptr) << name;
}

}  // namespace
}  // namespace tovani
