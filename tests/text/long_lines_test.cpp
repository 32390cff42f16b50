// Lines too long to lay out are shown by their beginning.
#include <string>

#include <gtest/gtest.h>

#include "editor/text/long_lines.h"

namespace tovani::testing {
namespace {

// Only lines over the limit are cut, at a character boundary, with their length.
TEST(LongLinesTest, OverlongLinesAreShownByTheirBeginning) {
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += "好";  // 3 bytes each
    const std::string text = "<p>\n" + wide + "\nab\n";
    EXPECT_FALSE(has_overlong_line(text, 30));
    EXPECT_EQ(with_long_lines_cut(text, 30, 8), text);
    EXPECT_TRUE(has_overlong_line(text, 29));
    EXPECT_EQ(with_long_lines_cut(text, 29, 8),
              "<p>\n好好……（这一行有 10 个字符，太长了，这里只显示开头）\nab\n");
}

}  // namespace
}  // namespace tovani::testing
