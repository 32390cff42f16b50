#pragma once
// The page generator: one generation run turns the brick tree and the loaded
// extensions into the whole page text. A run is pure: it reads the tree and
// the records and returns the text, or throws GenerationError and changes
// nothing, so the caller stores the page only on success.
//
// Every user value is written in the safe form of the place it lands in
// (safe_text.h): HTML-escaped in element texts and attributes, escaped as
// string content between the script's double quotes and in the background
// picture's url(''), and kept as typed elsewhere except for the few
// sequences that could end the style or script element early (or open a
// string in the style element). Values without & < > " ' \, line breaks or
// other control characters come out exactly as typed.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/core/brick.h"
#include "editor/core/brick_store.h"
#include "editor/core/ordered_map.h"
#include "editor/core/catalogue.h"
#include "editor/core/name_cache.h"
#include "editor/generator/deferred_hooks.h"
#include "editor/generator/generation_error.h"

namespace tovani {

// Whether a run may take a second thread for a large page: the renderer has
// the machine to itself; the editor's page worker shares it with the window.
enum class RunThreads { One, MayUseTwo };

// One complete generation run. Throws GenerationError. Switched-off bricks
// and everything in them are left out as if they were not there. The run's extension
// hooks share `hooks`, their time budget (null: each call has its own).
std::string generate_page(const BrickReader& bricks, const Brick& root, const Catalogue& catalogue,
                          HookRun* hooks = nullptr);
// The same run written into `page`, which keeps its memory: an editor that
// generates after every key does not touch megabytes of fresh memory each
// time. A page whose capacity is a megabyte or more is taken for a large one
// (see PageGenerator::run). On a failure `page` holds part of a page.
void generate_page_into(std::string& page, const BrickReader& bricks, const Brick& root, const Catalogue& catalogue,
                        RunThreads threads = RunThreads::One, HookRun* hooks = nullptr);

// CSS property name -> value; a key set again keeps its first position.
using StyleMap = OrderedMap<std::string>;

// The state of one generation run. Every text it returns has no final line
// break; the `_into` variants append the same lines, each ended by "\n".
class PageGenerator {
public:
    // `root` is a brick of `bricks` (a frozen copy, or a tree's storage);
    // `hooks` is the time budget the extension hooks of the run share.
    PageGenerator(const BrickReader& bricks, const Brick& root, const Catalogue& catalogue, HookRun* hooks = nullptr);
    // The generator keeps references to all three: a temporary would dangle.
    PageGenerator(const BrickReader& bricks, const Brick& root, Catalogue&& catalogue, HookRun* hooks = nullptr) = delete;

    // The whole page text.
    void run(std::string& page, RunThreads threads = RunThreads::One);
    // From this capacity of the page on, the walk for the page's variables
    // runs beside the rest of the run.
    static constexpr std::size_t kLargePage = std::size_t{1} << 20;

    // Elements: the texts of `children` at level `indent`, joined by "\n".
    std::string gen_children(const BrickIds& children, int indent);
    std::string gen_element(const Brick& brick, int indent);

    // Styles.
    static StyleMap style_dict(const BrickReader& bricks, const BrickIds& style_bricks);
    static std::string gen_style(const BrickReader& bricks, const BrickIds& style_bricks);
    std::string gen_anim_css() const;

    // Scripts.
    static std::string gen_actions(const BrickReader& bricks, const BrickIds& actions, int indent);
    // Appends a numbered event function for a non-empty list and returns its
    // name; nullopt (and no number used) for an empty list.
    std::optional<std::string> gen_event_func(const BrickIds& actions, const std::string& prefix);
    std::string gen_func_js() const;

    // Page variables and extension texts.
    std::string ext_css() const;
    std::string ext_js() const;

    // Event functions made so far in this run, in order of creation.
    const std::vector<std::string>& js_funcs() const { return js_funcs_; }

private:
    // The attributes an element takes before its own branch runs.
    struct Attributes {
        std::string style;   // ` style="..."` or empty
        std::string events;  // ` onmouseover=...` / ` onmouseleave=...` or empty
    };
    using ElementWriter = void (PageGenerator::*)(std::string& out, const Brick& brick, int indent,
                                                  const Attributes& attrs);

    // Runs `write`, which appends structure to `out`, and writes the texts
    // of the hooks it put off into `out`.
    void write_with_hooks(std::string& out, const std::function<void()>& write);
    // The names a run declares, and the size of the page, in one walk.
    struct VarCollection {
        std::set<std::string> declared;                // byte order of UTF-8 is code-point order
        std::unordered_set<std::string_view> seen;    // as typed: most pages repeat a few names
        std::size_t bricks = 0;
    };
    static void collect_vars_counting(const BrickReader& bricks, const Brick& brick, VarCollection& acc);
    // Everything after the walk; `walked` waits for it where its names are needed.
    void write_page(std::string& page, const VarCollection& collected, const std::function<void()>& walked);

    void gen_children_into(std::string& out, const BrickIds& children, int indent);
    void gen_element_into(std::string& out, const Brick& brick, int indent);
    static void gen_actions_into(std::string& out, const BrickReader& bricks, const BrickIds& actions, int indent);
    std::string make_event_func(const std::string& prefix, const BrickIds& actions, int body_level);
    std::string ext_texts(bool css) const;

    // One writer per built-in element type with a form of its own.
    void write_br(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_hr(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_img(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_video(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_input(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_button(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_a(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_ul(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_table(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_tr(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    void write_select(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    // Everything else: extension bricks (of loaded extensions or not), bricks
    // of other categories, and the generic element named after its
    // (built-in) type.
    void write_extension(std::string& out, const Brick& brick, int indent, const ExtensionRecord* record);
    void write_not_structure(std::string& out, const Brick& brick, int indent);
    void write_generic(std::string& out, const Brick& brick, int indent, const Attributes& attrs);
    // `<tag style>`, the children of `slot` one level deeper, `</tag>`.
    void write_container(std::string& out, const Brick& brick, int indent, std::string_view tag,
                         const std::string& style, const char* slot);

    // How an element of a type is written, looked up once per type and run.
    struct TypeForm {
        enum Branch { Writer, Extension, NotStructure } branch = Writer;
        ElementWriter writer = nullptr;  // for `Writer`
        bool hover = false;              // takes hover and leave functions
    };
    const TypeForm& form_of(const std::string& btype);

    const BrickReader& bricks_;
    const Brick& root_;
    const Catalogue& catalogue_;
    std::vector<std::string> js_funcs_;
    DeferredHooks hooks_;
    std::unordered_map<std::string, TypeForm> forms_;
    NameCache<const TypeForm> recent_forms_;
};

}  // namespace tovani
