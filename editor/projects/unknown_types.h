#pragma once
// Which block types a project uses that the catalogue does not know: the
// types of extensions that are not loaded. Read in one pass without
// building a tree. No Qt.

#include <string>
#include <string_view>
#include <vector>

namespace tovani {

class Catalogue;

// The unknown types of `text`, each once, in order of first use. Empty when
// every type is known or the text is no JSON at all.
std::vector<std::string> unknown_block_types(const Catalogue& catalogue, std::string_view text);
// The same for a file; empty when it cannot be read.
std::vector<std::string> unknown_block_types_in_file(const Catalogue& catalogue, const std::string& path);

// "这个工程用到了扩展积木：card。请先在「🧩 扩展」里加载定义它的扩展，再打开。"
std::string extension_blocks_message(const std::vector<std::string>& types);

}  // namespace tovani
