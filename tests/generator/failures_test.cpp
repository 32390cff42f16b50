// Trees from project files can lack what generation reads without a default:
// the run fails with a message naming the brick, and a caller's page stays.

#include <gtest/gtest.h>

#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::TestBrick;

using testing::add;
using testing::make;

// The message of a run, which must be the same when the variable walk runs
// beside the rest (a page with a megabyte of room is taken for a large one,
// when the run may use a second thread).
std::string failure_of(const Brick& root) {
    const BrickReader& bricks = testing::scratch();
    std::string messages[2];
    for (int beside = 0; beside < 2; ++beside) {
        std::string page;
        if (beside) page.reserve(PageGenerator::kLargePage);
        try {
            generate_page_into(page, bricks, root, builtin_catalogue(), beside ? RunThreads::MayUseTwo : RunThreads::One);
            messages[beside] = "no failure";
        } catch (const GenerationError& e) {
            messages[beside] = e.what();
        }
    }
    EXPECT_EQ(messages[0], messages[1]);
    return messages[0];
}

TEST(Failures, MissingReadsNameTheBrick) {
    struct Case {
        const char* btype;
        const char* slot;     // where the brick goes in the page
        const char* missing;  // property or slot removed
        bool is_slot;
        const char* message;
    };
    const Case cases[] = {
        {"img", "body", "src", false, "积木「图片」(img) 缺少属性 src"},
        {"a", "body", "href", false, "积木「链接」(a) 缺少属性 href"},
        {"input", "body", "placeholder", false, "积木「输入框」(input) 缺少属性 placeholder"},
        {"button", "body", "onclick", true, "积木「按钮」(button) 缺少槽 onclick"},
        {"ul", "body", "items", true, "积木「列表」(ul) 缺少槽 items"},
        {"alert", "onload", "text", false, "积木「弹窗」(alert) 缺少属性 text"},
        {"repeat", "onload", "body", true, "积木「重复」(repeat) 缺少槽 body"},
        {"if", "onload", "else", true, "积木「如果…那么」(if) 缺少槽 else"},
        {"set-var", "onload", "name", false, "积木「设变量」(set-var) 缺少属性 name"},
    };
    for (const Case& c : cases) {
        TestBrick page = make("page");
        TestBrick brick = add(page, c.slot, make(c.btype));
        c.is_slot ? testing::erase_slot(brick, c.missing) : testing::erase_prop(brick, c.missing);
        EXPECT_EQ(failure_of(*page), c.message);
    }

    TestBrick page = make("page");
    testing::erase_prop(add(add(page, "body", make("p")), "style", make("text-color")), "color");
    EXPECT_EQ(failure_of(*page), "积木「文字颜色」(text-color) 缺少属性 color");

    // The walk for the variables comes first in a run: its failure wins over
    // one of an element before it.
    page = make("page");
    testing::erase_prop(add(page, "body", make("img")), "src");
    testing::erase_prop(add(page, "onload", make("set-var")), "name");
    EXPECT_EQ(failure_of(*page), "积木「设变量」(set-var) 缺少属性 name");

    // A root without a body slot fails every run.
    EXPECT_EQ(failure_of(*make("h1")), "积木「大标题」(h1) 缺少槽 body");
}

TEST(Failures, ReadsWithDefaultsDoNotFail) {
    TestBrick page = make("page");
    testing::drop_props(page);
    testing::erase_slot(page, "onload");
    testing::erase_slot(page, "animations");
    testing::erase_slot(page, "functions");
    TestBrick p = add(page, "body", make("p"));
    testing::drop_props(p);
    testing::drop_slots(p);
    TestBrick input = add(page, "body", make("input"));
    testing::erase_prop(input, "name");
    TestBrick style_host = add(page, "body", make("h2"));
    testing::drop_props(add(style_host, "style", make("opacity")));
    testing::erase_prop(add(style_host, "style", make("use-anim")), "loop");
    EXPECT_NO_THROW(generate_page(page, builtin_catalogue()));
}

}  // namespace
}  // namespace tovani
