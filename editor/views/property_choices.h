#pragma once
// What each drop-down kind of property offers, shows first and stores, as a
// table keyed by kind. Plain C++ so the rules can be checked without widgets.

#include <string>
#include <string_view>
#include <vector>

#include "editor/core/brick_tree.h"

namespace tovani {

struct Choice {
    std::string shown;   // text in the list
    std::string stored;  // value written into the brick when chosen
};

struct ChoiceList {
    std::vector<Choice> entries;
    // Text displayed before the user chooses. It may be none of the entries'
    // texts (a stored value outside the list); displaying never stores.
    std::string shown;
};

struct ChoiceKind {
    const char* kind;
    int width_chars;
    ChoiceList (*make)(const BrickTree& tree, const std::string* stored);
    // For a list that searches the whole page: the text shown before the
    // list is opened, found without collecting the list. Null when making
    // the list is cheap.
    std::string (*shown_first)(const BrickTree& tree, const std::string* stored) = nullptr;
};

// The drop-down kind for `kind`, or nullptr for `color` and the entry kinds.
const ChoiceKind* choice_kind(std::string_view kind);

}  // namespace tovani
