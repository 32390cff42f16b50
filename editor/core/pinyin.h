#pragma once
// Pinyin of block labels, for the block search: Chinese pupils type the
// readings ("anniu" or "an" for 按钮, "dbt" for 大标题) before the characters.
// The readings come from the Unicode Han database at build time.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovani {

namespace pinyin_data {
extern const std::size_t COUNT;
extern const char32_t CODES[];       // sorted
extern const char* const READINGS;   // CODES' readings in order, split by commas, each ended by a blank
}  // namespace pinyin_data

// Every Mandarin reading of a Han character without tones, the most common
// first, split by commas ("dan,tan" for 弹, "an" for 按, "nv" for 女), or
// empty for any other character.
std::string_view pinyin_readings(char32_t cp);

// The first of them ("dan" for 弹).
std::string_view pinyin_of(char32_t cp);

// Calls `f` with each reading in `readings` (as pinyin_readings gives them).
template <typename F>
void for_each_reading(std::string_view readings, F&& f) {
    while (!readings.empty()) {
        const std::size_t comma = readings.find(',');
        f(readings.substr(0, comma));
        if (comma == std::string_view::npos) break;
        readings.remove_prefix(comma + 1);
    }
}

// A text as its first readings: `full` joins them ("anniu"), `initials`
// takes the first letter of each ("an"). ASCII letters and digits stand for
// themselves, lower case; other characters are left out.
struct PinyinForms {
    std::string full;
    std::string initials;
};
PinyinForms pinyin_forms(std::string_view text);

}  // namespace tovani
