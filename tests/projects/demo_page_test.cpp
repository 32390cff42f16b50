/*
 * Checks the demo page builder against a fixed textual picture of the tree, then checks the
 * builder's output from three sides. Repeated calls must produce fresh bricks, saving must keep
 * the input brick's property order and read back unchanged, and appending children to the root
 * must link them back to it.
 */
#include "editor/projects/demo_page.h"

#include <gtest/gtest.h>

#include "editor/projects/project_file.h"
#include "tests/support/tree_picture.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/projects/read_helpers.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::parse_project_text;
using testing::project_text;
using testing::build_demo_tree;
using testing::TestBrick;

using testing::broken_links;
using testing::picture;

// The picture lists each brick as type{prop=value;...slot[children,]}, with properties and slots
// in stored order, so any change to text, order or nesting in the demo breaks this test.
TEST(DemoPage, IsExactlyTheSample) {
    TestBrick root = build_demo_tree(builtin_catalogue());
    const std::string expected =
        "page{bgcolor=#ffffff;bgimage=;"
        "body["
        "h1{text=v7 新功能演示;style[use-anim{name=fadeInUp;duration=1;loop=1次;},]hover[]leave[]},"
        "p{text=输入名字，点按钮试试看：;style[]hover[]leave[]},"
        "input{placeholder=输入你的名字;name=名字框;style[]},"
        "button{text=问好;onclick[get-input{name=名字框;var=分数;},alert{text=你好呀！;},]style[]hover[]leave[]},"
        "]onload[]"
        "animations[define-anim{name=fadeInUp;duration=1;"
        "from[opacity{value=0;},translateY{value=-30;},]"
        "to[opacity{value=100;},translateY{value=0;},]},]"
        "functions[define-func{name=sayHi;body[alert{text=你好！这是自定义函数～;},]},]}";
    EXPECT_EQ(picture(*root), expected);
    EXPECT_EQ(broken_links(*root), "");
    EXPECT_FALSE(root->parent);
}

// The two trees look identical, but neither may share brick ids with the other.
TEST(DemoPage, EveryCallBuildsNewBricks) {
    TestBrick first = build_demo_tree(builtin_catalogue());
    TestBrick second = build_demo_tree(builtin_catalogue());
    EXPECT_EQ(picture(*first), picture(*second));
    EXPECT_FALSE(testing::scratch().contains(*first, second->slots.at("body")[0]));
    EXPECT_NE(first->slots.at("body")[0], second->slots.at("body")[0]);
}

// The placeholder search starts at the input node, so a match elsewhere in the file cannot satisfy
// it.
TEST(DemoPage, SavedFileListsPlaceholderBeforeName) {
    const std::string text = project_text(*build_demo_tree(builtin_catalogue()));
    const auto input = text.find(R"("btype": "input")");
    ASSERT_NE(input, std::string::npos);
    EXPECT_LT(text.find(R"("placeholder": "输入你的名字")", input), text.find(R"("name": "名字框")", input));
    EXPECT_EQ(picture(*parse_project_text(builtin_catalogue(), text)), picture(*build_demo_tree(builtin_catalogue())));
}

// Appending puts the child at the slot's end and records both its parent id and the name of the
// slot that holds it.
TEST(DemoPage, BricksAppendedToTheRootSlotLinkBack) {
    TestBrick root = testing::make("page");
    TestBrick first = testing::make("p"), second = testing::make("hr");
    testing::add(root, "body", first);
    testing::add(root, "body", second);
    ASSERT_EQ(root->slots.at("body").size(), 2u);
    EXPECT_EQ(root->slots.at("body")[1], second.id);
    EXPECT_EQ(second->parent, root.id);
    EXPECT_EQ(testing::scratch().parent_slot_name(*second), "body");
}

}  // namespace
}  // namespace tovani
