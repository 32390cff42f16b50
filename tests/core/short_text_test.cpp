#include "editor/core/short_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tovani {
namespace {

// Every length around the widths of the loads, with one byte changed at the
// start, in the middle and at the end; the copies sit at other addresses.
TEST(ShortTextTest, EqualExactlyWhenEveryByteIs) {
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 40}) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i % 26);
        const std::string same = " " + a;
        SCOPED_TRACE(n);
        EXPECT_TRUE(same_text(a, std::string_view(same).substr(1)));
        EXPECT_FALSE(same_text(a, a + "x"));
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            if (n == 0) break;
            std::string other = a;
            other[at] = '#';
            EXPECT_FALSE(same_text(a, other)) << at;
        }
    }
}

}  // namespace
}  // namespace tovani
