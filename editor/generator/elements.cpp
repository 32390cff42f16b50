// Structure bricks: one element text per brick, depth-first in document
// order, making the event functions on the way.
//
// Attribute values and element texts are HTML-escaped; an extension's hook or
// template result is the element as its author wrote it.

#include <set>
#include <string_view>
#include <unordered_map>

#include "editor/core/catalogue.h"
#include "editor/core/value_rules.h"
#include "editor/generator/brick_reads.h"
#include "editor/generator/page_generator.h"
#include "editor/generator/safe_text.h"

namespace tovani {
namespace {

using gen::required_prop;
using gen::required_slot;

// Built-in types of the other categories; a project file can still put them
// into a structure slot, where they become a comment.
const std::set<std::string_view>& not_structure_types() {
    static const std::set<std::string_view> types = {
        // Actions.
        "alert", "goto", "wait", "set-text", "set-color", "set-var", "add-var", "get-input", "random", "if",
        "repeat", "call-func",
        // Animation and function definitions.
        "define-anim", "define-func",
        // Styles.
        "opacity", "rotate", "scale", "translateX", "translateY", "use-anim", "text-color", "bg-color",
        "font-size", "radius", "center", "bold",
    };
    return types;
}

// The src attribute of a picture or video, left out for an address the page
// must not load (javascript:, data: of a page): the element then shows none.
void append_source(std::string& out, ValueKind kind, const std::string& address) {
    if (!value_fits(kind, address)) return;
    out += " src=\"";
    append_escaped_html(out, address);
    out += '"';
}

std::string indent_of(int level) {
    std::string ind;
    gen::append_indent(ind, level);
    return ind;
}

}  // namespace

void PageGenerator::gen_children_into(std::string& out, const BrickList& children, int indent) {
    for (const BrickPtr& child : children) gen_element_into(out, *child, indent);
}

void PageGenerator::write_with_hooks(std::string& out, const std::function<void()>& write) {
    const std::size_t from = out.size();
    hooks_.clear();
    try {
        write();
    } catch (...) {
        // The hooks before the failing brick ran before it when each ran at
        // once: the first failure in document order is the one to report.
        hooks_.run();
        throw;
    }
    hooks_.write_into(out, from);
}

std::string PageGenerator::gen_children(const BrickList& children, int indent) {
    std::string out;
    write_with_hooks(out, [&] { gen_children_into(out, children, indent); });
    return gen::without_final_break(std::move(out));
}

std::string PageGenerator::gen_element(const Brick& brick, int indent) {
    std::string out;
    write_with_hooks(out, [&] { gen_element_into(out, brick, indent); });
    return gen::without_final_break(std::move(out));
}

void PageGenerator::gen_element_into(std::string& out, const Brick& brick, int indent) {
    static const std::unordered_map<std::string_view, ElementWriter> writers = {
        {"br", &PageGenerator::write_br},         {"hr", &PageGenerator::write_hr},
        {"img", &PageGenerator::write_img},       {"video", &PageGenerator::write_video},
        {"input", &PageGenerator::write_input},   {"button", &PageGenerator::write_button},
        {"a", &PageGenerator::write_a},           {"ul", &PageGenerator::write_ul},
        {"table", &PageGenerator::write_table},   {"tr", &PageGenerator::write_tr},
        {"select", &PageGenerator::write_select},
    };

    // Style first, then hover and leave functions: they number before the
    // element's click function and before everything inside it.
    // One look at the slots instead of one scan per name: this runs for
    // every brick of the page.
    static const BrickList kNone;
    const BrickList* style = &kNone;
    const BrickList* hover = &kNone;
    const BrickList* leave = &kNone;
    for (const auto& [name, children] : brick.slots) {
        if (name == "style") style = &children;
        else if (name == "hover") hover = &children;
        else if (name == "leave") leave = &children;
    }

    Attributes attrs;
    if (!style->empty()) {
        const std::string css = gen_style(*style);
        if (!css.empty()) attrs.style = " style=\"" + escape_html(css) + "\"";
    }
    if (HOVER_TAGS.count(brick.btype)) {
        if (auto hover_func = gen_event_func(*hover, "hover"))
            attrs.events += " onmouseover=\"" + *hover_func + ".call(this)\"";
        if (auto leave_func = gen_event_func(*leave, "leave"))
            attrs.events += " onmouseleave=\"" + *leave_func + ".call(this)\"";
    }

    if (const auto writer = writers.find(brick.btype); writer != writers.end()) {
        (this->*writer->second)(out, brick, indent, attrs);
    } else if (catalogue_.extension_records().contains(brick.btype)) {
        write_extension(out, brick, indent, catalogue_.extension_record(brick.btype));
    } else if (not_structure_types().count(brick.btype)) {
        write_not_structure(out, brick, indent);
    } else {
        write_generic(out, brick, indent, attrs);
    }
}

void PageGenerator::write_br(std::string& out, const Brick&, int indent, const Attributes&) {
    gen::append_indent(out, indent);
    out += "<br>\n";
}

void PageGenerator::write_hr(std::string& out, const Brick&, int indent, const Attributes& attrs) {
    gen::append_indent(out, indent);
    out += "<hr" + attrs.style + ">\n";
}

void PageGenerator::write_img(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string& src = required_prop(brick, "src");
    const std::string alt = escape_html(required_prop(brick, "alt"));
    gen::append_indent(out, indent);
    out += "<img";
    append_source(out, ValueKind::PictureAddress, src);
    out += " alt=\"" + alt + "\"" + attrs.style + ">\n";
}

void PageGenerator::write_video(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string& src = required_prop(brick, "src");
    gen::append_indent(out, indent);
    out += "<video";
    append_source(out, ValueKind::VideoAddress, src);
    out += " controls" + attrs.style + "></video>\n";
}

void PageGenerator::write_input(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string id = escape_html(gen::input_id(gen::prop_or(brick, "name", "")));
    const std::string placeholder = escape_html(required_prop(brick, "placeholder"));
    gen::append_indent(out, indent);
    out += "<input id=\"" + id + "\" placeholder=\"" + placeholder + "\"" + attrs.style + ">\n";
}

void PageGenerator::write_button(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const BrickList& onclick = required_slot(brick, "onclick");
    const std::string text = escape_html(required_prop(brick, "text"));
    // Every button gets a click function, even with nothing to do.
    const std::string click = make_event_func("onclick", onclick, indent + 2);
    gen::append_indent(out, indent);
    out += "<button onclick=\"" + click + ".call(this)\"" + attrs.style + attrs.events + ">" + text + "</button>\n";
}

void PageGenerator::write_a(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string href = escape_html(required_prop(brick, "href"));
    const std::string text = escape_html(required_prop(brick, "text"));
    gen::append_indent(out, indent);
    out += "<a href=\"" + href + "\"" + attrs.style + attrs.events + ">" + text + "</a>\n";
}

void PageGenerator::write_container(std::string& out, const Brick& brick, int indent, const std::string& open_tag,
                                    const char* slot, const char* close_tag) {
    const BrickList& children = required_slot(brick, slot);
    const std::string ind = indent_of(indent);
    out += ind + open_tag + "\n";
    // An empty slot still leaves one empty line between the two tags.
    if (children.empty()) out += '\n';
    gen_children_into(out, children, indent + 1);
    out += ind + close_tag + "\n";
}

void PageGenerator::write_ul(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "<ul" + attrs.style + ">", "items", "</ul>");
}

void PageGenerator::write_table(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "<table" + attrs.style + ">", "rows", "</table>");
}

void PageGenerator::write_tr(std::string& out, const Brick& brick, int indent, const Attributes&) {
    write_container(out, brick, indent, "<tr>", "cells", "</tr>");
}

void PageGenerator::write_select(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "<select" + attrs.style + ">", "options", "</select>");
}

void PageGenerator::write_extension(std::string& out, const Brick& brick, int indent, const ExtensionRecord* record) {
    if (record && record->has_generate()) {
        // The hook writes its own indentation and line breaks; its text is
        // written in here later, with the others of the run.
        hooks_.add(*record, brick, indent, out.size());
        out += '\n';
        return;
    }
    gen::append_indent(out, indent);
    if (record && record->has_html_template()) {
        if (const std::optional<std::string> filled = record->fill_template(brick)) {
            out += *filled;
        } else {
            out += "<!-- 扩展 " + brick.btype + " 模板渲染失败 -->";
        }
    } else {
        out += "<!-- 扩展 " + brick.btype + " 未定义生成方式 -->";
    }
    out += '\n';
}

void PageGenerator::write_not_structure(std::string& out, const Brick& brick, int indent) {
    gen::append_indent(out, indent);
    out += "<!-- 积木「" + brick.display_name(catalogue_) + "」不属于页面结构 -->\n";
}

void PageGenerator::write_generic(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string text = escape_html(gen::prop_or(brick, "text", ""));
    const std::string ind = indent_of(indent);
    out += ind + "<" + brick.btype + attrs.style + attrs.events + ">";
    const std::size_t open_end = out.size();
    // The children decide the form: with inner text the element spans lines
    // and its own text is not shown.
    out += '\n';
    const std::size_t inner_start = out.size();
    gen_children_into(out, gen::slot_or_empty(brick, "body"), indent + 1);
    // A hook's text may be all there is inside: its length decides the form.
    if (out.size() - inner_start <= 1 && hooks_.any_from(inner_start)) hooks_.write_into(out, inner_start);
    if (out.size() - inner_start <= 1) {
        out.resize(open_end);
        out += text + "</" + brick.btype + ">\n";
    } else {
        out += ind + "</" + brick.btype + ">\n";
    }
}

}  // namespace tovani
