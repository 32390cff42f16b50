#include "editor/core/page_find.h"

#include <algorithm>
#include <unordered_map>

#include "editor/core/block_search.h"
#include "editor/core/catalogue.h"
#include "editor/core/pinyin.h"
#include "editor/core/stage_order.h"
#include "editor/core/unicode.h"

namespace tovani {

namespace {

// Whether the search form of `text` may differ from the text: capitals,
// full-width forms (U+FF01..) or the ideographic space (U+3000). Most
// values have none, and are searched as they are.
bool needs_folding(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'A' && byte <= 'Z') || byte == 0xEF || byte == 0xE3;
    });
}

bool has_non_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool is_ascii_alnum(char32_t cp) {
    return (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
}

// A text in pieces that each stand for bytes [from, to) of the original:
// its search form, or its pinyin.
struct MappedText {
    std::string text;
    std::vector<TextSpan> origin;  // one per byte of `text`

    void append(std::string_view piece, TextSpan from) {
        text += piece;
        origin.insert(origin.end(), piece.size(), from);
    }
    std::optional<TextSpan> find(std::string_view wanted) const {
        const std::size_t at = text.find(wanted);
        if (at == std::string::npos || wanted.empty()) return std::nullopt;
        return TextSpan{origin[at].begin, origin[at + wanted.size() - 1].end};
    }
};

}  // namespace

FindQuery::FindQuery(std::string_view typed) : key_(search_key(unicode::trim(typed))) {
    // Letters (and the digits that pinyin forms keep) may be readings.
    const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    const bool readings = std::any_of(key_.begin(), key_.end(), letter) &&
                          std::all_of(key_.begin(), key_.end(), [&](char c) {
                              return letter(c) || (c >= '0' && c <= '9') || c == ' ';
                          });
    if (readings) std::copy_if(key_.begin(), key_.end(), std::back_inserter(readings_), [](char c) { return c != ' '; });
}

bool FindQuery::matches(std::string_view text) const {
    if (key_.empty()) return false;
    const bool direct = needs_folding(text) ? search_key(text).find(key_) != std::string::npos
                                            : text.find(key_) != std::string_view::npos;
    return direct || matches_pinyin(text);
}

bool FindQuery::matches_pinyin(std::string_view text) const {
    // Texts of ASCII alone have no readings beyond their letters.
    if (readings_.empty() || !has_non_ascii(text)) return false;
    const PinyinForms forms = pinyin_forms(text);
    return forms.full.find(readings_) != std::string::npos || forms.initials.find(readings_) != std::string::npos;
}

std::optional<TextSpan> FindQuery::span_in(std::string_view text) const {
    if (key_.empty()) return std::nullopt;
    MappedText folded;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t from = pos;
        unicode::next_code_point(text, pos);
        folded.append(search_key(text.substr(from, pos - from)), {from, pos});
    }
    if (const auto span = folded.find(key_)) return span;
    return matches_pinyin(text) ? pinyin_span(text) : std::nullopt;
}

std::optional<TextSpan> FindQuery::pinyin_span(std::string_view text) const {
    MappedText full, initials;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t from = pos;
        const char32_t cp = unicode::next_code_point(text, pos);
        std::string reading(pinyin_of(cp));
        if (reading.empty() && is_ascii_alnum(cp)) reading = search_key(text.substr(from, pos - from));
        if (reading.empty()) continue;
        full.append(reading, {from, pos});
        initials.append(reading.substr(0, 1), {from, pos});
    }
    if (const auto span = full.find(readings_)) return span;
    if (const auto span = initials.find(readings_)) return span;
    // The readings matched as a whole but not piece by piece: the whole text.
    return TextSpan{0, text.size()};
}

std::optional<FoundBricks> find_bricks(const Catalogue& catalogue, const BrickReader& bricks, const Brick& root,
                                       const FindQuery& query, BrickId from, const std::atomic<bool>* stop,
                                       const std::function<void(BrickId)>& first_found) {
    FoundBricks found;
    if (query.empty()) return found;
    // Each type's definition and whether its label holds the query, by its kept name.
    struct TypeSeen {
        const BlockDef* def;
        bool label_holds;
    };
    std::unordered_map<const std::string*, TypeSeen> types;
    const auto type_of = [&](const Brick& brick) -> const TypeSeen& {
        auto [at, fresh] = types.try_emplace(brick.btype.kept());
        if (fresh) {
            const BlockDef* def = catalogue.find(brick.btype);
            at->second = {def, query.matches(def ? std::string_view(def->label) : std::string_view(brick.btype))};
        }
        return at->second;
    };
    bool passed_from = false;
    std::size_t visited = 0;
    std::vector<const Brick*> stack{&root};
    while (!stack.empty()) {
        if (stop && (++visited & 0xFFF) == 0 && stop->load(std::memory_order_relaxed)) return std::nullopt;
        const Brick* brick = stack.back();
        stack.pop_back();
        if (brick->id == from) {
            passed_from = true;
            found.start = found.bricks.size();
        }
        const TypeSeen& type = type_of(*brick);
        const bool hit = type.label_holds ||
                         std::any_of(brick->props.begin(), brick->props.end(),
                                     [&](const auto& prop) { return query.matches(prop.second); });
        if (hit) {
            if (passed_from && found.start == found.bricks.size() && first_found) first_found(brick->id);
            found.bricks.push_back(brick->id);
        }
        // The children in drawing order (stage_order.h), pushed last first;
        // without a list of the slots per brick, which a million bricks feel.
        const auto push = [&](const BrickIds* children) {
            if (children)
                for (auto child = children->rbegin(); child != children->rend(); ++child) stack.push_back(&bricks.at(*child));
        };
        if (type.def) {
            for (auto slot = type.def->slots.rbegin(); slot != type.def->slots.rend(); ++slot) push(brick->slot(slot->name));
        } else {
            for (auto slot = brick->slots.end(); slot != brick->slots.begin();) push(&(--slot)->children);
        }
    }
    // No match after the starting brick: the search wraps around to the first.
    if (!passed_from || found.start >= found.bricks.size()) found.start = 0;
    return found;
}

std::optional<FindHit> find_in_brick(const Catalogue& catalogue, const Brick& brick, const FindQuery& query) {
    const BlockDef* def = catalogue.find(brick.btype);
    const std::string_view label = def ? std::string_view(def->label) : std::string_view(brick.btype);
    if (const auto span = query.span_in(label)) return FindHit{std::string(), *span};
    for (const auto& [key, value] : brick.props)
        if (const auto span = query.span_in(value)) return FindHit{key, *span};
    return std::nullopt;
}

}  // namespace tovani
