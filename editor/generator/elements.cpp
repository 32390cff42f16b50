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

// An address attribute (a picture's or video's src, a link's href), left
// out for an address the page must not use (javascript:, data: of a page,
// file: in a link): the element then loads nothing, the link goes nowhere.
void append_address(std::string& out, const char* attribute, ValueKind kind, const std::string& address) {
    if (!value_fits(kind, address)) return;
    out += ' ';
    out += attribute;
    out += "=\"";
    append_escaped_html(out, address);
    out += '"';
}

// A type name inside a comment: escaped so that it cannot end the comment.
std::string comment_safe(std::string_view btype) { return escape_html(btype); }

}  // namespace

void PageGenerator::gen_children_into(std::string& out, const BrickList& children, int indent) {
    // The next brick is fetched while this one is written (see collect_vars_counting).
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size()) {
            const char* next = reinterpret_cast<const char*>(children[i + 1].get());
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        gen_element_into(out, *children[i], indent);
    }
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

const PageGenerator::TypeForm& PageGenerator::form_of(const std::string& btype) {
    if (const TypeForm* recent = recent_forms_.find(btype)) return *recent;
    if (const auto known = forms_.find(btype); known != forms_.end()) {
        recent_forms_.remember(btype, &known->second);
        return known->second;
    }
    static const std::unordered_map<std::string_view, ElementWriter> writers = {
        {"br", &PageGenerator::write_br},         {"hr", &PageGenerator::write_hr},
        {"img", &PageGenerator::write_img},       {"video", &PageGenerator::write_video},
        {"input", &PageGenerator::write_input},   {"button", &PageGenerator::write_button},
        {"a", &PageGenerator::write_a},           {"ul", &PageGenerator::write_ul},
        {"table", &PageGenerator::write_table},   {"tr", &PageGenerator::write_tr},
        {"select", &PageGenerator::write_select},
    };
    TypeForm form;
    form.hover = HOVER_TAGS.count(btype) != 0;
    if (const auto writer = writers.find(btype); writer != writers.end()) {
        form.writer = writer->second;
    } else if (not_structure_types().count(btype)) {
        form.branch = TypeForm::NotStructure;
    } else if (find_builtin_block(btype)) {
        form.writer = &PageGenerator::write_generic;
    } else {
        // Every other type is an extension's, loaded or not: a brick whose
        // extension was removed (or never loaded) writes the comment of a
        // type without a way of generating, never an element named after
        // its type ("script", "img src=x onerror=…").
        form.branch = TypeForm::Extension;
    }
    TypeForm& made = forms_.emplace(btype, form).first->second;
    recent_forms_.remember(btype, &made);
    return made;
}

void PageGenerator::gen_element_into(std::string& out, const Brick& brick, int indent) {
    // Style first, then hover and leave functions: they number before the
    // element's click function and before everything inside it.
    // One look at the slots instead of one scan per name: this runs for
    // every brick of the page.
    static const BrickList kNone;
    const BrickList* style = &kNone;
    const BrickList* hover = &kNone;
    const BrickList* leave = &kNone;
    for (const auto& [name, children] : brick.slots) {
        // As views: the length is compared first and the bytes inline.
        const std::string_view slot = name;
        if (slot == "style") style = &children;
        else if (slot == "hover") hover = &children;
        else if (slot == "leave") leave = &children;
    }

    Attributes attrs;
    if (!style->empty()) {
        const std::string css = gen_style(*style);
        if (!css.empty()) {
            attrs.style = " style=\"";
            append_escaped_html(attrs.style, css);
            attrs.style += '"';
        }
    }
    const TypeForm& form = form_of(brick.btype);
    if (form.hover) {
        if (auto hover_func = gen_event_func(*hover, "hover")) {
            attrs.events += " onmouseover=\"";
            attrs.events += *hover_func;
            attrs.events += ".call(this)\"";
        }
        if (auto leave_func = gen_event_func(*leave, "leave")) {
            attrs.events += " onmouseleave=\"";
            attrs.events += *leave_func;
            attrs.events += ".call(this)\"";
        }
    }

    if (form.writer) {
        (this->*form.writer)(out, brick, indent, attrs);
    } else if (form.branch == TypeForm::Extension) {
        write_extension(out, brick, indent, catalogue_.extension_record(brick.btype));
    } else {
        write_not_structure(out, brick, indent);
    }
}

void PageGenerator::write_br(std::string& out, const Brick&, int indent, const Attributes&) {
    gen::append_indent(out, indent);
    out += "<br>\n";
}

void PageGenerator::write_hr(std::string& out, const Brick&, int indent, const Attributes& attrs) {
    gen::append_indent(out, indent);
    out += "<hr";
    out += attrs.style;
    out += ">\n";
}

void PageGenerator::write_img(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string& src = required_prop(brick, "src");
    const std::string& alt = required_prop(brick, "alt");
    gen::append_indent(out, indent);
    out += "<img";
    append_address(out, "src", ValueKind::PictureAddress, src);
    out += " alt=\"";
    append_escaped_html(out, alt);
    out += '"';
    out += attrs.style;
    out += ">\n";
}

void PageGenerator::write_video(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string& src = required_prop(brick, "src");
    gen::append_indent(out, indent);
    out += "<video";
    append_address(out, "src", ValueKind::VideoAddress, src);
    out += " controls";
    out += attrs.style;
    out += "></video>\n";
}

void PageGenerator::write_input(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string id = gen::input_id(gen::prop_or(brick, "name", ""));
    const std::string& placeholder = required_prop(brick, "placeholder");
    gen::append_indent(out, indent);
    out += "<input id=\"";
    append_escaped_html(out, id);
    out += "\" placeholder=\"";
    append_escaped_html(out, placeholder);
    out += '"';
    out += attrs.style;
    out += ">\n";
}

void PageGenerator::write_button(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const BrickList& onclick = required_slot(brick, "onclick");
    const std::string& text = required_prop(brick, "text");
    // Every button gets a click function, even with nothing to do.
    const std::string click = make_event_func("onclick", onclick, indent + 2);
    gen::append_indent(out, indent);
    out += "<button onclick=\"";
    out += click;
    out += ".call(this)\"";
    out += attrs.style;
    out += attrs.events;
    out += '>';
    append_escaped_html(out, text);
    out += "</button>\n";
}

void PageGenerator::write_a(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string& href = required_prop(brick, "href");
    const std::string& text = required_prop(brick, "text");
    gen::append_indent(out, indent);
    out += "<a";
    append_address(out, "href", ValueKind::LinkAddress, href);
    out += attrs.style;
    out += attrs.events;
    out += '>';
    append_escaped_html(out, text);
    out += "</a>\n";
}

void PageGenerator::write_container(std::string& out, const Brick& brick, int indent, std::string_view tag,
                                    const std::string& style, const char* slot) {
    const BrickList& children = required_slot(brick, slot);
    gen::append_indent(out, indent);
    out += '<';
    out += tag;
    out += style;
    out += ">\n";
    // An empty slot still leaves one empty line between the two tags.
    if (children.empty()) out += '\n';
    gen_children_into(out, children, indent + 1);
    gen::append_indent(out, indent);
    out += "</";
    out += tag;
    out += ">\n";
}

void PageGenerator::write_ul(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "ul", attrs.style, "items");
}

void PageGenerator::write_table(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "table", attrs.style, "rows");
}

void PageGenerator::write_tr(std::string& out, const Brick& brick, int indent, const Attributes&) {
    write_container(out, brick, indent, "tr", {}, "cells");
}

void PageGenerator::write_select(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    write_container(out, brick, indent, "select", attrs.style, "options");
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
            out += "<!-- 扩展 " + comment_safe(brick.btype) + " 模板渲染失败 -->";
        }
    } else {
        out += "<!-- 扩展 " + comment_safe(brick.btype) + " 未定义生成方式 -->";
    }
    out += '\n';
}

void PageGenerator::write_not_structure(std::string& out, const Brick& brick, int indent) {
    gen::append_indent(out, indent);
    out += "<!-- 积木「" + brick.display_name(catalogue_) + "」不属于页面结构 -->\n";
}

void PageGenerator::write_generic(std::string& out, const Brick& brick, int indent, const Attributes& attrs) {
    const std::string_view text = gen::prop_or(brick, "text", "");
    gen::append_indent(out, indent);
    out += '<';
    out += brick.btype;
    out += attrs.style;
    out += attrs.events;
    out += '>';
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
        append_escaped_html(out, text);
    } else {
        gen::append_indent(out, indent);
    }
    out += "</";
    out += brick.btype;
    out += ">\n";
}

}  // namespace tovani
