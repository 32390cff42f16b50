// A switched-off brick and everything in it are left out of the page as if
// they were not there; notes never reach the page.
#include <gtest/gtest.h>

#include <functional>

#include "tests/generator/bricks.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::add;
using testing::make;
using testing::TestBrick;

// The page-building function returns the id of the brick the test brick goes into, and the slot
// name.
struct SwitchedOffCase {
    const char* name;
    // Builds the page around the brick; returns the place the brick goes.
    std::function<std::pair<BrickId, const char*>(TestBrick& root)> around;
    // Called once for each page built, so each page gets its own new brick.
    std::function<TestBrick()> brick;
};

std::string page_of(const TestBrick& root) { return testing::generate_page(root, builtin_catalogue()); }

TestBrick alert_saying(const char* text) { return make("alert", {{"text", text}}); }

// Each case builds two pages the same way, one of them holding the brick. Disabling the brick must
// make the first page's output equal the second's, and re-enabling it must restore its earlier
// output.
TEST(SwitchedOff, TheBrickAndItsInsidesAreLeftOutAsIfTheyWereNotThere) {
    const std::vector<SwitchedOffCase> cases = {
        {"a paragraph", [](TestBrick& root) { return std::pair{root.id, "body"}; },
         [] { return make("p", {{"text", "不见了"}}); }},
        {"a style of an element",
         [](TestBrick& root) { return std::pair{add(root, "body", make("p")).id, "style"}; },
         [] { return make("text-color", {{"color", "#ff0000"}}); }},
        {"the only item of a list",
         [](TestBrick& root) { return std::pair{add(root, "body", make("ul")).id, "items"}; },
         [] { return make("li"); }},
        {"a click action",
         [](TestBrick& root) { return std::pair{add(root, "body", make("button")).id, "onclick"}; },
         [] { return alert_saying("点到了"); }},
        {"a hover action, with its function",
         [](TestBrick& root) { return std::pair{add(root, "body", make("div")).id, "hover"}; },
         [] { return make("set-text", {{"text", "悬停"}}); }},
        {"an action on loading that names a variable",
         [](TestBrick& root) { return std::pair{root.id, "onload"}; },
         [] { return make("set-var", {{"name", "分数"}, {"value", "1"}}); }},
        {"an action inside a repeat", [](TestBrick& root) {
             // The repeat keeps another alert, so it still appears when the wait inside it is off.
             TestBrick repeat = add(root, "onload", make("repeat"));
             add(repeat, "body", alert_saying("还在"));
             return std::pair{repeat.id, "body"};
         }, [] { return make("wait"); }},
        {"a function", [](TestBrick& root) { return std::pair{root.id, "functions"}; }, [] {
             TestBrick func = make("define-func", {{"name", "打招呼"}});
             add(func, "body", alert_saying("你好"));
             return func;
         }},
        {"an animation", [](TestBrick& root) { return std::pair{root.id, "animations"}; },
         [] { return make("define-anim", {{"name", "闪"}, {"duration", "1"}}); }},
        {"an extension brick", [](TestBrick& root) { return std::pair{root.id, "body"}; },
         [] { return TestBrick{testing::scratch_builder().make("x-gadget")}; }},
        {"a box with a button and its actions inside", [](TestBrick& root) { return std::pair{root.id, "body"}; }, [] {
             TestBrick div = make("div");
             TestBrick button = add(div, "body", make("button"));
             add(button, "onclick", make("set-var", {{"name", "次数"}, {"value", "2"}}));
             add(button, "hover", alert_saying("悬停"));
             return div;
         }},
    };
    for (const SwitchedOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same page twice, one with the brick (and a paragraph after it, so that its place shows).
        TestBrick without = make("page");
        // around runs on each page separately, because ids differ between pages. The body check
        // compares against without.id only.
        const auto [place, slot] = c.around(without);
        // A trailing paragraph is added only when the brick goes straight into the page body, so a
        // leftover gap or a change in order would show.
        if (std::string(slot) == "body" && place == without.id) add(without, "body", make("p", {{"text", "后面"}}));
        TestBrick with = make("page");
        const auto [with_place, with_slot] = c.around(with);
        const TestBrick brick = add(with_place, with_slot, c.brick());
        if (std::string(slot) == "body" && place == without.id) add(with, "body", make("p", {{"text", "后面"}}));

        const std::string switched_on = page_of(with);
        // The brick must change the page while it is on; otherwise the equality after disabling
        // would prove nothing.
        EXPECT_NE(switched_on, page_of(without)) << "the brick shows while it is on";
        testing::scratch_builder().set_disabled(brick, true);
        EXPECT_EQ(page_of(with), page_of(without));
        // Re-enabling must give back the exact earlier output, so switching off leaves no trace.
        testing::scratch_builder().set_disabled(brick, false);
        EXPECT_EQ(page_of(with), switched_on);
    }
}

// One note holds "</script>" to show that even text that could close the script element stays out.
// Folding a brick also changes nothing.
TEST(SwitchedOff, NotesAndFoldsNeverReachThePage) {
    TestBrick root = make("page");
    TestBrick div = add(root, "body", make("div"));
    add(div, "body", make("p"));
    const std::string page = page_of(root);
    auto builder = testing::scratch_builder();
    builder.set_comment(div, "给老师看的注释 </script>");
    builder.set_comment(root, "整页的注释");
    builder.set_collapsed(div, true);
    EXPECT_EQ(page_of(root), page);
}

}  // namespace
}  // namespace tovani
