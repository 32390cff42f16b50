#pragma once
// The block catalogue: the editor's vocabulary as data. The constant tables
// (property kinds, palette colours, sizes, operators) are shared; the block
// types live in a Catalogue object, which extensions widen at run time.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/extension_record.h"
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

// The constant tables of the vocabulary.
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

// A built-in type's definition (constant data), or nullptr.
const BlockDef* find_builtin_block(std::string_view btype);

using TypeDefaults = std::map<std::string, std::string>;  // property key -> default

// The block types the editor knows: the 48 built-in types, then the types
// that extensions added, in the order they came (catalogue order). Each
// extension type keeps its record, which the page generator reads.
//
// One catalogue is owned by whoever runs the editor (the window, the
// command-line renderer, a test) and handed to everything that needs it.
class Catalogue {
public:
    // The built-in types only.
    Catalogue();

    // The definition of `btype`, or nullptr when the catalogue lacks it.
    const BlockDef* find(std::string_view btype) const { return blocks_.find(btype); }
    bool contains(std::string_view btype) const { return blocks_.contains(btype); }
    const IndexedOrderedMap<BlockDef>& blocks() const { return blocks_; }
    // The defaults a type declares beyond its kinds' ones, or nullptr.
    const TypeDefaults* defaults(std::string_view btype) const;

    // Categories with their colours, in order; categories of removed
    // extension types stay.
    const NamedValues& categories() const { return cats_; }
    // Colour of a category; the extension grey for unknown names.
    const std::string& category_colour(std::string_view category) const;
    // The palette's list for a category: every type of that category in
    // catalogue order, `page` left out.
    std::vector<std::string> types_in_category(std::string_view category) const;

    // The loaded extension types and their records, in load order.
    const ExtensionRecords& extension_records() const { return records_; }
    const ExtensionRecord* extension_record(std::string_view btype) const;

    // Appends an extension type at the end of the catalogue order and a new
    // category to the categories; `record` may be null (a brick of a type
    // without one is written as a comment, like one of a removed type). Throws TovaniError "积木类型已存在：<btype>"
    // when the type exists, changing nothing.
    void add_type(const std::string& btype, BlockDef def, TypeDefaults defaults,
                  std::shared_ptr<const ExtensionRecord> record);
    // Removes an extension type; built-in types stay. Returns whether it was there.
    bool remove_type(std::string_view btype);
    // Removes these extension types at once (a script's, which may be
    // tens of thousands); returns how many were there.
    std::size_t remove_types(const std::vector<std::string>& btypes);

    // Called after every added or removed type (the window turns it into a
    // signal); within a ChangeBatch, once at its end.
    void set_change_listener(std::function<void()> listener) { on_change_ = std::move(listener); }

    // Gathers the changes of its lifetime (one script's types) into one call
    // of the listener.
    class ChangeBatch {
    public:
        explicit ChangeBatch(Catalogue& catalogue) : catalogue_(catalogue) { ++catalogue_.batch_depth_; }
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        Catalogue& catalogue_;
    };

private:
    void changed();

    IndexedOrderedMap<BlockDef> blocks_;
    NamedValues cats_;
    std::map<std::string, std::string, std::less<>> cat_color_;
    std::map<std::string, TypeDefaults, std::less<>> defaults_;
    ExtensionRecords records_;
    std::function<void()> on_change_;
    int batch_depth_ = 0;
    bool change_pending_ = false;
};

}  // namespace tovani
