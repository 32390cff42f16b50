#pragma once
// Texts shaped like generated pages, for the tests of the code pane's text
// and of the pane itself.

#include <string>

namespace tovani::testing {

// `text` with its first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

inline std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "  <p>第" + std::to_string(i) + "段</p>\n";
    return text;
}

}  // namespace tovani::testing
