#pragma once
// What each built-in block does and where it may go, in a sentence or two
// a pupil understands: the text of the window "这是什么？".

#include <span>
#include <string_view>

namespace tovani {

struct BlockHelp {
    std::string_view btype;
    std::string_view what;   // what the block does
    std::string_view where;  // where it may go
};

// The help of a built-in type, or nullptr (an extension type has none).
const BlockHelp* block_help(std::string_view btype);
// Every row, one per built-in type, in the catalogue's order.
std::span<const BlockHelp> block_help_rows();

}  // namespace tovani
