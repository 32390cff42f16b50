/*
 * Maps Han characters to toneless pinyin: a binary search in the sorted code table gives a
 * position, and the readings text, split into one view per character on first use, gives the
 * readings at that position.
 */
#include "editor/core/pinyin.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "editor/core/unicode.h"

namespace tovani {

namespace {

// Each character's readings as one view, in the order of CODES; made once.
const std::vector<std::string_view>& readings() {
    static const std::vector<std::string_view> views = [] {
        std::vector<std::string_view> out;
        out.reserve(pinyin_data::COUNT);
        const std::string_view all(pinyin_data::READINGS);
        // Each entry ends in a blank, so the view stops before it and the next starts just after.
        for (std::size_t from = 0; from < all.size();) {
            const std::size_t blank = all.find(' ', from);
            out.push_back(all.substr(from, blank - from));
            from = blank + 1;
        }
        return out;
    }();
    return views;
}

}  // namespace

std::string_view pinyin_readings(char32_t cp) {
    const char32_t* end = pinyin_data::CODES + pinyin_data::COUNT;
    const char32_t* at = std::lower_bound(pinyin_data::CODES, end, cp);
    // The code is absent, or lower_bound stopped at a larger code: no readings.
    if (at == end || *at != cp) return {};
    return readings()[static_cast<std::size_t>(at - pinyin_data::CODES)];
}

std::string_view pinyin_of(char32_t cp) {
    const std::string_view all = pinyin_readings(cp);
    // Without a comma, find gives npos and the whole text is kept.
    return all.substr(0, all.find(','));
}

PinyinForms pinyin_forms(std::string_view text) {
    PinyinForms forms;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = unicode::next_code_point(text, pos);
        if (const std::string_view reading = pinyin_of(cp); !reading.empty()) {
            forms.full += reading;
            forms.initials += reading.front();
        } else if (cp < 0x80 && std::isalnum(static_cast<int>(cp))) {
            const char c = static_cast<char>(std::tolower(static_cast<int>(cp)));
            forms.full += c;
            forms.initials += c;
        }
    }
    return forms;
}

}  // namespace tovani
