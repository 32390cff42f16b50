#include "editor/recovery/work_summary.h"

#include "editor/core/unicode.h"

namespace tovani {

namespace {

bool is_heading(const std::string& btype) { return btype == "h1" || btype == "h2" || btype == "h3"; }

// The text as one line: white space and control characters become single
// blanks, none at either end; cut after `SUMMARY_TEXT_CHARACTERS` characters.
std::string one_line(std::string_view text) {
    std::string line;
    std::size_t characters = 0;
    bool blank = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = unicode::next_code_point(text, pos);
        if (unicode::is_space(cp) || cp < 0x20 || cp == 0x7F) {
            blank = !line.empty();
            continue;
        }
        if (characters + (blank ? 1 : 0) >= SUMMARY_TEXT_CHARACTERS) return line + "…";
        if (blank) {
            line += ' ';
            ++characters;
            blank = false;
        }
        unicode::append_utf8(line, cp);
        ++characters;
    }
    return line;
}

// The brick's text as one line; empty when it has none.
std::string text_of(const Brick& brick) {
    const std::string* text = brick.prop("text");
    return text ? one_line(*text) : std::string();
}

struct Findings {
    std::size_t bricks = 0;
    const Brick* heading = nullptr;
    const Brick* with_text = nullptr;
};

// In page order: a brick, then each of its slots in order.
void walk(const Brick& brick, Findings& found) {
    for (const auto& [name, children] : brick.slots) {
        for (const BrickPtr& child : children) {
            ++found.bricks;
            if (!found.heading || !found.with_text) {
                const bool has_text = !text_of(*child).empty();
                if (has_text && !found.heading && is_heading(child->btype)) found.heading = child.get();
                if (has_text && !found.with_text) found.with_text = child.get();
            }
            walk(*child, found);
        }
    }
}

}  // namespace

std::string work_summary(const Catalogue& catalogue, const Brick& root) {
    Findings found;
    walk(root, found);
    if (found.bricks == 0) return "空白页面，还没有积木";
    const std::string count = std::to_string(found.bricks) + " 块积木";
    const Brick* named = found.heading ? found.heading : found.with_text;
    if (!named) return count;
    const std::string name = named->display_name(catalogue) + "「" + text_of(*named) + "」";
    return found.bricks == 1 ? name + "，共 1 块积木" : name + "等 " + count;
}

}  // namespace tovani
