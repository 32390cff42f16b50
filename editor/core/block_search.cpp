#include "editor/core/block_search.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/pinyin.h"
#include "editor/core/unicode.h"

namespace tovani {

std::string search_key(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = unicode::next_code_point(text, pos);
        if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;  // full-width ASCII
        else if (cp == 0x3000) cp = U' ';
        if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
        unicode::append_utf8(key, cp);
    }
    return key;
}

std::vector<std::string> search_blocks(const Catalogue& catalogue, std::string_view query) {
    std::vector<std::string> found;
    const std::string wanted = search_key(unicode::trim(query));
    if (wanted.empty()) return found;
    // Letters alone may be pinyin: the full readings or their initials.
    const bool letters = std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    for (const auto& [btype, def] : catalogue.blocks()) {
        if (btype == "page") continue;
        bool match = search_key(def.label).find(wanted) != std::string::npos ||
                     search_key(btype).find(wanted) != std::string::npos;
        if (!match && letters) {
            const PinyinForms forms = pinyin_forms(def.label);
            match = forms.full.find(wanted) != std::string::npos || forms.initials.find(wanted) != std::string::npos;
        }
        if (match) found.push_back(btype);
    }
    return found;
}

}  // namespace tovani
