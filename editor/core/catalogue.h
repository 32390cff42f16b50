#pragma once
// The block catalogue: the editor's vocabulary as data. The tables are
// process-wide; only the extension registry changes BLOCKS, DEFAULTS, CATS
// and CAT_COLOR at run time, and only on the interface thread.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/ordered_map.h"

namespace tovani {

struct PropDef {
    std::string key;
    std::string label;
    std::string kind;
};

struct SlotDef {
    std::string name;
    std::string label;
    std::vector<std::string> allowed;  // categories

    bool allows(std::string_view category) const;
};

struct BlockDef {
    std::string cat;
    std::string label;
    std::vector<PropDef> props;
    std::vector<SlotDef> slots;

    const SlotDef* slot(std::string_view name) const;
};

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Catalogue order is the insertion order of BLOCKS.
extern OrderedMap<BlockDef> BLOCKS;
extern NamedValues CATS;                                  // category -> colour, in order
extern std::map<std::string, std::string> CAT_COLOR;      // built from CATS
extern std::map<std::string, std::map<std::string, std::string>> DEFAULTS;  // type -> key -> default

extern const std::map<std::string, std::string> KIND_DEFAULT;  // the twelve property kinds
extern const NamedValues PALETTE;
extern const NamedValues FONTSIZES;
extern const NamedValues RADII;
extern const NamedValues OPS;
extern const std::vector<std::string> VARNAMES;
extern const std::vector<std::string> LOOPOPTS;
extern const std::set<std::string> HOVER_TAGS;

extern const std::string DEFAULT_LINK_URL;
extern const std::string DEFAULT_IMAGE_URL;
extern const std::string DEFAULT_VIDEO_URL;

// Colour of categories brought in by extensions.
inline constexpr const char* EXTENSION_CAT_COLOR = "#95A5A6";
// The category of extension blocks that name none, and the palette tab of all of them.
inline constexpr const char* EXTENSION_CAT = "扩展";

std::vector<SlotDef> hover_slots();

// The definition of `btype`, or nullptr when the catalogue lacks it.
const BlockDef* find_block(std::string_view btype);

// Colour of a category; the extension grey for names CAT_COLOR lacks.
const std::string& category_colour(std::string_view category);

// The palette's list for a category: every type of that category in
// catalogue order, `page` left out.
std::vector<std::string> types_in_category(std::string_view category);

// Registry side, used by the extension registry.
// Appends `btype` at the end of the catalogue order, sets its defaults and
// appends a new category to CATS; throws TovaniError "积木类型已存在：<btype>"
// when the type exists, leaving every table as it was.
void register_block_type(const std::string& btype, BlockDef def, std::map<std::string, std::string> defaults);
// Removes the type's BLOCKS and DEFAULTS entries; CATS keeps its categories.
// Returns whether the type was there.
bool unregister_block_type(std::string_view btype);
void rebuild_cat_color();

// Puts every table back to its built-in content (tests use it between cases).
void reset_catalogue();

}  // namespace tovani
