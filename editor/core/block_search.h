#pragma once
// Finding a block in the catalogue by a piece of its label or type name, or
// by the pinyin of its label as a child types it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovani {

class Catalogue;

// `text` as the search compares it: full-width forms (Ａ, ０, ＃, the
// ideographic space) as their half-width letters, and lower case.
std::string search_key(std::string_view text);

// A query, read the way a child types it: case, full-width forms, white
// space and tone marks do not count ("An Niu", "ànniǔ" and "anniu" are one
// query; ü may be typed as v).
class TextQuery {
public:
    explicit TextQuery(std::string_view query);
    // Nothing left to look for (white space or tone marks alone).
    bool empty() const { return wanted_.empty(); }

    // How `text` holds the query, or nothing when it does not. A run of its
    // characters holds it when each one, in turn, gives the query either
    // itself or the start of one of its readings ("tc", "tanchuang" and
    // "tanch" for 弹窗 by its reading "tan"). 0: the run starts a character
    // or a word; 1: it starts inside a reading or a word ("an" in "fang" of
    // 方框, "ton" in "button").
    std::optional<int> rank(std::string_view text) const;

private:
    std::u32string wanted_;
};

// Every type except `page` whose label or type name holds `query`
// (TextQuery), extension types included: those that hold it from the start
// of a character, a reading or a word first, each group in catalogue order.
// A query with nothing to look for finds nothing.
std::vector<std::string> search_blocks(const Catalogue& catalogue, std::string_view query);

}  // namespace tovani
