// One generation run: the page template with its pieces, the page variables
// and the extension texts.

#include "editor/generator/page_generator.h"

#include <exception>
#include <system_error>
#include <thread>

#include "editor/core/switched_off.h"
#include "editor/core/unicode.h"
#include "editor/core/value_rules.h"
#include "editor/generator/brick_reads.h"
#include "editor/generator/safe_text.h"
#include "editor/generator/safe_values.h"

namespace tovani {
namespace {

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"zh-CN\">\n"
    "<head>\n"
    "  <meta charset=\"utf-8\">\n"
    "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "  <title>我的网页</title>\n"
    "  <style>\n"
    "    body { font-family: system-ui, sans-serif; max-width: 820px; margin: 48px auto; padding: 0 24px; "
    "line-height: 1.8; color: #222; ";

constexpr std::string_view kFixedStyles =
    " }\n"
    "    button { cursor: pointer; border: none; padding: 10px 24px; }\n"
    "    input { padding: 8px; font-size: 15px; }\n"
    "    img { max-width: 100%; border-radius: 8px; }\n"
    "    table { border-collapse: collapse; margin: 12px 0; }\n"
    "    td, th { border: 1px solid #ccc; padding: 8px 14px; }\n"
    "    video { max-width: 100%; border-radius: 8px; }\n";

// Types that use a page variable, and the property that names it.
bool uses_var_or_name(std::string_view btype) {
    return btype == "set-var" || btype == "add-var" || btype == "get-input" || btype == "random";
}

std::string background_text(const Brick& page) {
    // A background that is not a colour is left out.
    const std::string_view colour = gen::prop_or(page, "bgcolor", "#ffffff");
    std::string text = value_fits(ValueKind::Colour, colour) ? "background:" + std::string(colour) + ";" : "";
    // So is a picture the page must not load. The address is written
    // trimmed, and the field's rule reads it trimmed too.
    const std::string_view address = gen::prop_or(page, "bgimage", "");
    const std::string_view image = unicode::trim_view(address);
    if (!image.empty() && value_fits(ValueKind::PictureAddress, address))
        text += "background-image:url('" + escape_css_string(image) +
                "');background-size:cover;background-attachment:fixed;";
    return text;
}

}  // namespace

std::string generate_page(const BrickReader& bricks, const Brick& root, const Catalogue& catalogue, HookRun* hooks) {
    std::string page;
    generate_page_into(page, bricks, root, catalogue, RunThreads::One, hooks);
    return page;
}

void generate_page_into(std::string& page, const BrickReader& bricks, const Brick& root, const Catalogue& catalogue,
                        RunThreads threads, HookRun* hooks) {
    // A switched-off brick is not there for anything in the run.
    if (const FrozenPtr shown = without_disabled(bricks, root.id)) {
        PageGenerator(*shown, shown->root(), catalogue, hooks).run(page, threads);
        return;
    }
    PageGenerator(bricks, root, catalogue, hooks).run(page, threads);
}

PageGenerator::PageGenerator(const BrickReader& bricks, const Brick& root, const Catalogue& catalogue, HookRun* hooks)
    : bricks_(bricks), root_(root), catalogue_(catalogue), hooks_(catalogue, bricks, hooks) {}

// One walk over the tree gives both the names and the size of the page.
void PageGenerator::collect_vars_counting(const BrickReader& bricks, const Brick& brick, VarCollection& acc) {
    ++acc.bricks;
    // A name declared already is not copied again. The tree outlives the
    // walk, so the names as typed can be remembered by view.
    const auto declare = [&acc](const std::string& name) {
        if (!acc.seen.insert(name).second) return;
        if (script_name_as_typed(name)) acc.declared.insert(name);
        else acc.declared.insert(script_name(name));
    };
    if (uses_var_or_name(brick.btype)) {
        const std::string* var = brick.prop("var");
        declare(var ? *var : gen::required_prop(brick, "name"));
    } else if (brick.btype == "if") {
        declare(gen::required_prop(brick, "var"));
    }
    for (const auto& [name, children] : brick.slots)
        for (BrickId child : children) collect_vars_counting(bricks, bricks.at(child), acc);
}

std::string PageGenerator::ext_texts(bool css) const {
    std::string out;
    for (const auto& [btype, record] : catalogue_.extension_records()) {
        if (!record) continue;
        std::optional<std::string> text;
        try {
            text = css ? record->css() : record->js();
        } catch (const std::exception& e) {
            throw GenerationError("扩展积木 " + btype + " 的 " + (css ? "css" : "js") + " 无法使用：" + e.what());
        }
        if (!text || text->empty()) continue;
        if (!out.empty()) out += '\n';
        out += *text;
    }
    return out;
}

// Extension texts are code by design, but must not close their element.
std::string PageGenerator::ext_css() const { return guard_style_block(ext_texts(true)); }
std::string PageGenerator::ext_js() const { return guard_script(ext_texts(false)); }

void PageGenerator::run(std::string& page, RunThreads threads) {
    js_funcs_.clear();
    forms_.clear();
    recent_forms_.clear();

    VarCollection collected;
    std::exception_ptr walk_error;
    std::thread walker;
    // The walk for the page's variables waits on memory more than it
    // computes. On a large page (its text took a megabyte, the last time or
    // by the caller's guess) without extensions, whose code must run in
    // order, it goes on a thread of its own beside the rest of the run; its
    // error, first in the order of a run, still wins.
    if (threads == RunThreads::MayUseTwo && page.capacity() >= kLargePage && catalogue_.extension_records().empty()) {
        try {
            walker = std::thread([&] {
                try {
                    collect_vars_counting(bricks_, root_, collected);
                } catch (...) {
                    walk_error = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread: the walk runs first, as on small pages.
        }
    }
    if (!walker.joinable()) {
        collect_vars_counting(bricks_, root_, collected);
        page.clear();
        page.reserve(collected.bricks * 64 + 4096);
        write_page(page, collected, [] {});
        return;
    }
    const auto walked = [&] {
        walker.join();
        if (walk_error) std::rethrow_exception(walk_error);
    };
    try {
        page.clear();
        write_page(page, collected, walked);
    } catch (...) {
        if (walker.joinable()) walked();
        throw;
    }
}

void PageGenerator::write_page(std::string& page, const VarCollection& collected,
                               const std::function<void()>& walked) {
    const std::string keyframes = gen_anim_css();
    const std::string extension_css = ext_css();
    const std::string extension_js = ext_js();
    const std::string functions = gen_func_js();

    // The page is written into one buffer, the body in place: a run follows
    // every key press, and copying a large body twice showed in profiles.
    page += kHead;
    page += background_text(root_);
    page += kFixedStyles;
    page += extension_css + "\n";
    page += keyframes + "\n";
    page += "  </style>\n</head>\n<body>\n";
    // All event functions are numbered here, in document order.
    const std::size_t body_start = page.size();
    write_with_hooks(page, [&] { gen_children_into(page, gen::required_slot(root_, "body"), 1); });
    if (page.size() == body_start) page += '\n';

    std::string onload;
    if (const BrickIds& actions = gen::slot_or_empty(root_, "onload"); !actions.empty()) {
        onload = "window.addEventListener('load', async () => {\n";
        gen_actions_into(onload, bricks_, actions, 1);
        onload += "});\n";
    }

    walked();
    std::string vars;
    for (const std::string& name : collected.declared) {
        if (!vars.empty()) vars += '\n';
        vars += "  let " + name + " = 0;";
    }

    page += "<script>\n";
    page += vars + "\n\n";
    page += functions + "\n\n";
    for (std::size_t i = 0; i < js_funcs_.size(); ++i) {
        if (i) page += '\n';
        page += js_funcs_[i];
    }
    page += "\n";
    page += extension_js + "\n";
    page += onload;
    page += "</script>\n</body>\n</html>\n";
}

}  // namespace tovani
