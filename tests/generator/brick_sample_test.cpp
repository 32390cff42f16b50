// The HTML of one block for the help window: what a page of it adds to an
// empty page, with the block's defaults or a card's values.
#include <gtest/gtest.h>

#include "editor/generator/brick_sample.h"

namespace tovani {
namespace {

TEST(BrickSampleTest, ShowsWhatOneBlockAddsToThePage) {
    struct Case {
        const char* btype;
        const char* sample;
    };
    const Case cases[] = {
        {"h1", "<h1>大标题</h1>"},
        {"ul", "<ul>\n\n</ul>"},
        {"bg-color", "<div style=\"background:#3498DB\"></div>"},
        {"alert",
         "<button onclick=\"onclick_1.call(this)\">点我</button>\n…\n"
         "async function onclick_1() {\n    alert(\"你好呀！\");\n}"},
        {"define-func", "async function sayHi() {\n  // 什么也不做\n}"},
        {"x-star", ""},  // not built in
    };
    for (const Case& c : cases) EXPECT_EQ(brick_sample_html(c.btype), c.sample) << c.btype;
    EXPECT_EQ(brick_sample_html("page").rfind("<!DOCTYPE html>", 0), 0u);
}

TEST(BrickSampleTest, UsesACardsValuesInTheirSafeForm) {
    const BrickProps::Map props{{"text", "<你好>"}};
    EXPECT_EQ(brick_sample_html("h2", &props), "<h2>&lt;你好&gt;</h2>");
    const BrickProps::Map page{{"bgcolor", "#E74C3C"}, {"bgimage", ""}};
    EXPECT_NE(brick_sample_html("page", &page).find("background:#E74C3C"), std::string::npos);
}

}  // namespace
}  // namespace tovani
