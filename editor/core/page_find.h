#pragma once
// Finding a word on the page: every brick whose block label or one of whose
// property values (texts, names, addresses, colours) holds it, in the order
// the stage draws them. Case and full-width forms do not count, as in the
// block search; a query of letters (and digits) also finds Chinese texts by
// their pinyin, full ("anniu") or by initials ("an"), blanks in it ignored.
//
// The scan reads the bricks only, so it runs on a frozen copy on any thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_store.h"

namespace tovani {

class Catalogue;

// Bytes [begin, end) of a text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

class FindQuery {
public:
    explicit FindQuery(std::string_view typed);

    // A query of white space alone finds nothing.
    bool empty() const { return key_.empty(); }
    // Whether `text` holds the query.
    bool matches(std::string_view text) const;
    // Where in `text` the query lies: the first direct match, else the
    // characters whose pinyin holds it.
    std::optional<TextSpan> span_in(std::string_view text) const;

private:
    bool matches_pinyin(std::string_view text) const;
    std::optional<TextSpan> pinyin_span(std::string_view text) const;

    std::string key_;       // the query in its search form
    std::string readings_;  // without blanks, when it has letters and nothing but letters, digits and blanks
};

// What the scan found: the matching bricks in drawing order, and which of
// them comes first at or after the brick the scan was asked to start from
// (0 when that brick is not on the page, or no match follows it).
struct FoundBricks {
    std::vector<BrickId> bricks;
    std::size_t start = 0;
};

// Scans the tree under `root`, itself included. Gives up (nothing) once
// `stop` is set. `first_found`, when given, hears of the first match at or
// after `from` as soon as the scan meets it, so that it can show before the
// rest of a large page is scanned.
std::optional<FoundBricks> find_bricks(const Catalogue& catalogue, const BrickReader& bricks, const Brick& root,
                                       const FindQuery& query, BrickId from,
                                       const std::atomic<bool>* stop = nullptr,
                                       const std::function<void(BrickId)>& first_found = {});

// Where in one brick the query lies: its block label (an empty `key`) or
// the value of property `key`, the label first, then the properties in order.
struct FindHit {
    std::string key;
    TextSpan span;
};
std::optional<FindHit> find_in_brick(const Catalogue& catalogue, const Brick& brick, const FindQuery& query);

}  // namespace tovani
