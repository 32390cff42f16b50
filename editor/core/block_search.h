#pragma once
// Finding a block in the catalogue by a piece of its label or type name.

#include <string>
#include <string_view>
#include <vector>

namespace tovani {

class Catalogue;

// `text` as the search compares it: full-width forms (Ａ, ０, ＃, the
// ideographic space) as their half-width letters, and lower case.
std::string search_key(std::string_view text);

// Every type except `page` whose label or type name contains `query` in its
// search form, or whose label's pinyin (full or initials, no tones) contains
// a query of letters alone, in catalogue order, extension types included. A query that is
// only white space finds nothing.
std::vector<std::string> search_blocks(const Catalogue& catalogue, std::string_view query);

}  // namespace tovani
