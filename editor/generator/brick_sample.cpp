#include "editor/generator/brick_sample.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/generator/page_generator.h"
#include "editor/text/line_diff.h"

namespace tovani {

namespace {

std::string page_of(const BrickTree& tree, const Catalogue& catalogue) {
    return generate_page(tree.bricks(), tree.root(), catalogue);
}

// Puts a new brick of `btype` where a palette click on the fresh page would.
// A style dresses a box and an action runs in a button's "点我之后", as
// they would where they are used.
BrickId place(BrickTree& tree, const Catalogue& catalogue, const std::string& btype) {
    const std::string& cat = catalogue.find(btype)->cat;
    if (cat == "样式") tree.apply(std::get<Insertion>(tree.plan_add_to_selected("div")));
    if (cat == "动作") tree.apply(std::get<Insertion>(tree.plan_add_to_selected("button")));
    tree.apply(std::get<Insertion>(tree.plan_add_to_selected(btype)));
    return tree.selected_id();
}

// The lines of `text` without the blanks in front that they all share.
std::string outdented(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t common = std::string_view::npos;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (const std::size_t first = line.find_first_not_of(' '); first != std::string_view::npos)
            common = std::min(common, first);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::string out;
    for (std::string_view line : lines) {
        if (!out.empty()) out += '\n';
        if (line.find_first_not_of(' ') != std::string_view::npos) out += line.substr(common);
    }
    return out;
}

}  // namespace

std::string brick_sample_html(std::string_view btype, const BrickProps::Map* props) {
    const Catalogue builtins;  // extension texts are not the block's
    if (!builtins.find(btype)) return {};
    BrickTree tree(builtins);
    const std::string empty = page_of(tree, builtins);
    const BrickId made = btype == "page" ? tree.root_id() : place(tree, builtins, std::string(btype));
    if (props)
        for (const auto& [key, value] : *props) tree.write_prop(made, key, value);
    const std::string page = page_of(tree, builtins);
    if (btype == "page") return page;

    // The stretches the brick added, with "…" for the page between them.
    std::string sample;
    for (const LineHunk& hunk : line_hunks(empty, page)) {
        if (!sample.empty()) sample += "\n…\n";
        sample += outdented(std::string_view(page).substr(hunk.new_begin, hunk.new_end - hunk.new_begin));
    }
    return sample;
}

}  // namespace tovani
