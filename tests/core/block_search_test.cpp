// The readings behind the block search, and how a query meets a text.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "editor/core/block_search.h"
#include "editor/core/catalogue.h"
#include "editor/core/pinyin.h"
#include "editor/core/unicode.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani {
namespace {

// Each reading that for_each_reading hands over goes into a set, so later checks compare the
// readings regardless of their order; the usual reading is checked apart through pinyin_of.
std::set<std::string> readings_of(char32_t cp) {
    std::set<std::string> out;
    for_each_reading(pinyin_readings(cp), [&](std::string_view r) { out.emplace(r); });
    return out;
}

TEST(PinyinTest, EveryCharacterOfTheBuiltInLabelsHasAllItsReadings) {
    for (const auto& [btype, def] : testing::builtin_catalogue().blocks()) {
        const std::string& label = def.label;
        for (std::size_t pos = 0; pos < label.size();) {
            const char32_t cp = unicode::next_code_point(label, pos);
            // next_code_point has already moved pos past the character, so continue still steps
            // forward; only code points in the CJK Unified Ideographs block are checked.
            if (cp < 0x4E00 || cp > 0x9FFF) continue;  // 如果…那么's ellipsis
            const std::set<std::string> readings = readings_of(cp);
            EXPECT_FALSE(readings.empty()) << label << " has a character without a reading";
            // A reading must be non-empty and made only of the letters a to z, with no tone marks;
            // ü is written v, as the 女 check below expects ("nv").
            for (const std::string& r : readings)
                EXPECT_TRUE(!r.empty() && std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                    << label << ": " << r;
        }
    }
    // Characters of the labels read in more than one way, the usual reading first.
    const struct {
        char32_t cp;
        const char* first;
        std::set<std::string> readings;
    } many[] = {
        {U'弹', "dan", {"dan", "tan"}},   {U'行', "xing", {"xing", "hang", "heng"}},
        {U'重', "zhong", {"zhong", "chong"}}, {U'调', "diao", {"diao", "tiao"}},
        {U'单', "dan", {"dan", "chan", "shan"}}, {U'那', "na", {"na", "nai", "ne", "nei"}},
    };
    for (const auto& c : many) {
        // pinyin_of must give the usual reading (the "first" field), while the whole set is
        // compared separately.
        EXPECT_EQ(pinyin_of(c.cp), c.first);
        EXPECT_EQ(readings_of(c.cp), c.readings) << c.first;
    }
    EXPECT_EQ(pinyin_of(U'女'), "nv");
    // A Latin letter has no reading at all.
    EXPECT_TRUE(pinyin_readings(U'a').empty());
}

TEST(PinyinTest, AQueryMeetsATextAtTheStartOfAReadingOrAWordOrInsideIt) {
    const struct {
        const char* query;
        const char* text;
        // Worked case: in 方框 (fang kuang), "angk" starts inside fang, runs to its end and goes on
        // into kuang, so it ranks 1. "ak" starts inside fang but k does not follow there, so it
        // gives nothing.
        std::optional<int> rank;  // 0 at a start, 1 inside, nothing when not held
    } cases[] = {
        {"tc", "弹窗", 0},
        {"tanchuang", "弹窗", 0},
        {"dch", "弹窗", 0},
        {"tanch", "弹窗", 0},
        {"TAN chuang", "弹窗", 0},
        {"ànniǔ", "按钮", 0},
        {"a\u0300nniu\u030C", "按钮", 0},  // tone marks typed as combining marks
        {"an", "方框", 1},
        {"angk", "方框", 1},
        {"ak", "方框", std::nullopt},  // inside a reading, the rest of it must follow
        {"nv", "女孩", 0},
        {"nü", "女孩", 0},
        {"nu\u0308", "女孩", 0},
        {"x", "translateX", 0},
        {"ton", "button", 1},
        {"but", "my button", 0},
        {"an钮", "按钮", 0},
        {"　", "按钮", std::nullopt},
        {"\u0300", "按钮", std::nullopt},
        {"anniux", "按钮", std::nullopt},
    };
    // Each query is built once and ranked against its text; the message names both sides of a
    // failing case.
    for (const auto& c : cases) EXPECT_EQ(TextQuery(c.query).rank(c.text), c.rank) << c.query << " in " << c.text;
}

}  // namespace
}  // namespace tovani
