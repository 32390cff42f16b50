#include "editor/core/block_search.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/pinyin.h"
#include "editor/core/unicode.h"

namespace tovani {

namespace {

constexpr char32_t COMBINING_FIRST = 0x300, COMBINING_LAST = 0x36F, COMBINING_DIAERESIS = 0x308;

// Pinyin's vowels with tone marks, and ü, as the letters typed for them.
struct Unmarked {
    char32_t marked;
    char32_t plain;
};
constexpr Unmarked kToneMarks[] = {
    {U'ā', U'a'}, {U'á', U'a'}, {U'ǎ', U'a'}, {U'à', U'a'}, {U'Ā', U'a'}, {U'Á', U'a'}, {U'Ǎ', U'a'}, {U'À', U'a'},
    {U'ē', U'e'}, {U'é', U'e'}, {U'ě', U'e'}, {U'è', U'e'}, {U'ê', U'e'}, {U'Ē', U'e'}, {U'É', U'e'}, {U'Ě', U'e'},
    {U'È', U'e'}, {U'Ê', U'e'}, {U'ī', U'i'}, {U'í', U'i'}, {U'ǐ', U'i'}, {U'ì', U'i'}, {U'Ī', U'i'}, {U'Í', U'i'},
    {U'Ǐ', U'i'}, {U'Ì', U'i'}, {U'ō', U'o'}, {U'ó', U'o'}, {U'ǒ', U'o'}, {U'ò', U'o'}, {U'Ō', U'o'}, {U'Ó', U'o'},
    {U'Ǒ', U'o'}, {U'Ò', U'o'}, {U'ū', U'u'}, {U'ú', U'u'}, {U'ǔ', U'u'}, {U'ù', U'u'}, {U'Ū', U'u'}, {U'Ú', U'u'},
    {U'Ǔ', U'u'}, {U'Ù', U'u'}, {U'ü', U'v'}, {U'ǖ', U'v'}, {U'ǘ', U'v'}, {U'ǚ', U'v'}, {U'ǜ', U'v'}, {U'Ü', U'v'},
    {U'Ǖ', U'v'}, {U'Ǘ', U'v'}, {U'Ǚ', U'v'}, {U'Ǜ', U'v'}, {U'ń', U'n'}, {U'ň', U'n'}, {U'ǹ', U'n'}, {U'ḿ', U'm'},
};

// Full-width forms as half-width, lower case.
char32_t fold_width_and_case(char32_t cp) {
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
    else if (cp == 0x3000) cp = U' ';
    if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
    return cp;
}

char32_t fold(char32_t cp) {
    cp = fold_width_and_case(cp);
    for (const Unmarked& m : kToneMarks)
        if (m.marked == cp) return m.plain;
    return cp;
}

bool is_combining(char32_t cp) { return cp >= COMBINING_FIRST && cp <= COMBINING_LAST; }
bool is_ascii_alnum(char32_t cp) { return (cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9'); }
bool is_upper(char32_t cp) { return (cp >= U'A' && cp <= U'Z') || (cp >= 0xFF21 && cp <= 0xFF3A); }

// One character of a text as the search sees it.
struct Unit {
    char32_t literal;
    std::string_view readings;  // pinyin_readings of a Han character, else empty
    bool starts;                // a character or word starts here, not the middle of a word
};

// The characters of `text`; `reach` is the longest query they could hold.
std::vector<Unit> units_of(std::string_view text, std::size_t& reach) {
    std::vector<Unit> units;
    reach = 0;
    bool in_word = false, after_lower = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = unicode::next_code_point(text, pos);
        if (unicode::is_space(cp)) {
            in_word = false;
            continue;
        }
        if (is_combining(cp)) {
            // u and a combining diaeresis are ü, typed v.
            if (cp == COMBINING_DIAERESIS && !units.empty() && units.back().literal == U'u') units.back().literal = U'v';
            continue;
        }
        const char32_t c = fold(cp);
        const bool alnum = is_ascii_alnum(c);
        // "translateX": the X starts a word of its own.
        const bool starts = !alnum || !in_word || (is_upper(cp) && after_lower);
        const std::string_view readings = pinyin_readings(cp);
        std::size_t longest = 1;
        for_each_reading(readings, [&](std::string_view r) { longest = std::max(longest, r.size()); });
        reach += longest;
        units.push_back({c, readings, starts});
        in_word = alnum;
        after_lower = c >= U'a' && c <= U'z' && !is_upper(cp);
    }
    return units;
}

// Whether a run of `units` holds `wanted`: each unit in turn gives its
// literal or the start of a reading. The run starts where a unit starts a
// word, or, with `inside`, anywhere, also inside a reading (then that
// reading gives its rest).
bool holds(const std::vector<Unit>& units, const std::u32string& wanted, bool inside) {
    const std::size_t m = wanted.size();
    // cur[i]: the units so far gave the first i characters of the query.
    std::vector<char> cur(m + 1, 0), next(m + 1, 0);
    bool found = false;
    for (const Unit& unit : units) {
        std::fill(next.begin(), next.end(), 0);
        if (inside || unit.starts) cur[0] = 1;
        for (std::size_t i = 0; i < m && !found; ++i) {
            if (!cur[i]) continue;
            if (wanted[i] == unit.literal) {
                if (i + 1 == m) found = true;
                next[i + 1] = 1;
            }
            for_each_reading(unit.readings, [&](std::string_view r) {
                for (std::size_t k = 0; k < r.size() && i + k < m && wanted[i + k] == static_cast<char32_t>(r[k]);) {
                    ++k;
                    if (i + k == m) found = true;
                    next[i + k] = 1;
                }
            });
        }
        if (inside) {
            for_each_reading(unit.readings, [&](std::string_view r) {
                for (std::size_t from = 1; from < r.size(); ++from) {
                    std::size_t k = 0;
                    while (from + k < r.size() && k < m && wanted[k] == static_cast<char32_t>(r[from + k])) ++k;
                    if (k == m) found = true;
                    else if (k > 0 && from + k == r.size()) next[k] = 1;
                }
            });
        }
        if (found) return true;
        std::swap(cur, next);
    }
    return false;
}

}  // namespace

std::string search_key(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) unicode::append_utf8(key, fold_width_and_case(unicode::next_code_point(text, pos)));
    return key;
}

TextQuery::TextQuery(std::string_view query) {
    for (std::size_t pos = 0; pos < query.size();) {
        const char32_t cp = unicode::next_code_point(query, pos);
        if (unicode::is_space(cp)) continue;
        if (is_combining(cp)) {
            if (cp == COMBINING_DIAERESIS && !wanted_.empty() && wanted_.back() == U'u') wanted_.back() = U'v';
            continue;
        }
        wanted_ += fold(cp);
    }
}

std::optional<int> TextQuery::rank(std::string_view text) const {
    if (wanted_.empty()) return std::nullopt;
    std::size_t reach = 0;
    const std::vector<Unit> units = units_of(text, reach);
    if (reach < wanted_.size()) return std::nullopt;
    if (holds(units, wanted_, false)) return 0;
    if (holds(units, wanted_, true)) return 1;
    return std::nullopt;
}

std::vector<std::string> search_blocks(const Catalogue& catalogue, std::string_view query) {
    const TextQuery wanted(query);
    std::vector<std::string> at_start, inside;
    if (wanted.empty()) return at_start;
    for (const auto& [btype, def] : catalogue.blocks()) {
        if (btype == "page") continue;
        const std::optional<int> by_label = wanted.rank(def.label);
        const std::optional<int> by_type = by_label == 0 ? by_label : wanted.rank(btype);
        const std::optional<int> best = by_label && by_type ? std::min(by_label, by_type) : by_label ? by_label : by_type;
        if (best == 0) at_start.push_back(btype);
        else if (best) inside.push_back(btype);
    }
    at_start.insert(at_start.end(), std::make_move_iterator(inside.begin()), std::make_move_iterator(inside.end()));
    return at_start;
}

}  // namespace tovani
