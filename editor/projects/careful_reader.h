#pragma once
// The careful reader of project texts: through the JSON library's value,
// with every check in the order the user's message depends on. It reads the
// texts the quick reader declines, and so gives every refusal its words.

#include <string>
#include <string_view>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "editor/projects/project_file.h"

namespace tovani {

// One brick and its subtree; any known type may stand at the top. Throws ProjectError.
BrickPtr careful_read_brick_text(const Catalogue& catalogue, std::string_view text,
                                 UnknownTypes unknown = UnknownTypes::Refuse);
// The same with a `page` required at the top.
BrickPtr careful_read_project_text(const Catalogue& catalogue, std::string_view text,
                                   UnknownTypes unknown = UnknownTypes::Refuse);

// "「图片」（img）", or "（x-star）" for a type the catalogue lacks.
std::string brick_words(const Catalogue& catalogue, const std::string& btype);

}  // namespace tovani
