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
extern const char* const READINGS;   // CODES' readings in order, each ended by a blank
}  // namespace pinyin_data

// The first Mandarin reading of a Han character without tones ("an" for 按,
// "nv" for 女), or empty for any other character.
std::string_view pinyin_of(char32_t cp);

// A text as its readings: `full` joins them ("anniu"), `initials` takes the
// first letter of each ("an"). ASCII letters and digits stand for
// themselves, lower case; other characters are left out.
struct PinyinForms {
    std::string full;
    std::string initials;
};
PinyinForms pinyin_forms(std::string_view text);

}  // namespace tovani
