#pragma once
// A few words that tell one piece of left work from another in the offer to
// restore it: its first heading or text and how many bricks it has,
// "大标题「我的小站」等 12 块积木". No Qt.

#include <string>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"

namespace tovani {

// Texts longer than this many characters are cut, with "…".
inline constexpr std::size_t SUMMARY_TEXT_CHARACTERS = 20;

// The words for the page `root`. Its bricks are counted without the page
// itself. What names it is the first heading (大标题, 中标题, 小标题) in page
// order with a text, else the first brick of any type with a text ("text"),
// by its label in the catalogue; white space runs count as one blank. A page
// without bricks is "空白页面，还没有积木".
std::string work_summary(const Catalogue& catalogue, const Brick& root);

}  // namespace tovani
