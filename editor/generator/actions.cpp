// Action bricks: script lines, event functions and user functions.
//
// Values between the script's double quotes are escaped as string content;
// values that stand bare in an expression come out as typed when they fit
// their kind and in a harmless form otherwise (safe_values.h). An address
// the page must not open is left out.

#include <optional>
#include <string_view>
#include <unordered_map>

#include "editor/core/unicode.h"
#include "editor/core/value_rules.h"
#include "editor/generator/brick_reads.h"
#include "editor/generator/page_generator.h"
#include "editor/generator/safe_text.h"
#include "editor/generator/safe_values.h"

namespace tovani {
namespace {

using gen::required_prop;

constexpr std::string_view kNothingToDo = "// 什么也不做";
constexpr std::string_view kRefusedAddress = "// 这个网址不能打开，跳过";

// Writes the lines of one action brick, each after `ind` and ended by "\n".
using ActionWriter = void (*)(std::string& out, const Brick& brick, int level, std::string_view ind);

void line(std::string& out, std::string_view ind, std::initializer_list<std::string_view> parts) {
    out += ind;
    for (std::string_view part : parts) out += part;
    out += '\n';
}

// An expression field's value; `at_most` as in script_expression.
std::string expression(const Brick& brick, std::string_view key, Binding at_most = Binding::Logical) {
    return script_expression(required_prop(brick, key), at_most);
}
std::string variable(const Brick& brick, std::string_view key) { return script_name(required_prop(brick, key)); }
std::string quoted(const Brick& brick, std::string_view key) { return escape_js_string(required_prop(brick, key)); }

void write_block(std::string& out, const BrickList& body, int level);

const std::unordered_map<std::string_view, ActionWriter>& action_writers() {
    static const std::unordered_map<std::string_view, ActionWriter> writers = {
        {"alert", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {"alert(\"", quoted(b, "text"), "\");"});
         }},
        {"goto", [](std::string& out, const Brick& b, int, std::string_view ind) {
             // A refused address (javascript:, file:) opens nothing; the line
             // says so in the code pane.
             if (value_fits(ValueKind::LinkAddress, required_prop(b, "url")))
                 line(out, ind, {"location.href = \"", quoted(b, "url"), "\";"});
             else
                 line(out, ind, {kRefusedAddress});
         }},
        {"wait", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {"await new Promise(r => setTimeout(r, ", expression(b, "seconds", Binding::Multiplicative),
                             "*1000));"});
         }},
        {"set-text", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {"this.textContent = \"", quoted(b, "text"), "\";"});
         }},
        {"set-color", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {"this.style.color = \"", quoted(b, "color"), "\";"});
         }},
        {"set-var", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {variable(b, "name"), " = ", expression(b, "value"), ";"});
         }},
        {"add-var", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {variable(b, "name"), " += ", expression(b, "value"), ";"});
         }},
        {"get-input", [](std::string& out, const Brick& b, int, std::string_view ind) {
             const std::string id = escape_js_string(gen::input_id(required_prop(b, "name")));
             line(out, ind, {variable(b, "var"), " = document.getElementById(\"", id, "\").value;"});
         }},
        {"random", [](std::string& out, const Brick& b, int, std::string_view ind) {
             // max - min + 1, then + min: the maximum is taken whole before
             // a "-", the minimum after a "-" and a "+".
             const std::string min = expression(b, "min", Binding::Multiplicative);
             line(out, ind, {variable(b, "var"), " = Math.floor(Math.random() * (",
                             expression(b, "max", Binding::Additive), " - ", min, " + 1)) + ", min, ";"});
         }},
        {"call-func", [](std::string& out, const Brick& b, int, std::string_view ind) {
             line(out, ind, {"await ", called_function_name(required_prop(b, "name")), "();"});
         }},
        {"repeat", [](std::string& out, const Brick& b, int level, std::string_view ind) {
             const std::string times = expression(b, "times", Binding::Additive);  // after "i <"
             const BrickList& body = gen::required_slot(b, "body");
             line(out, ind, {"for (let i = 0; i < ", times, "; i++) {"});
             write_block(out, body, level + 1);
             line(out, ind, {"}"});
         }},
        {"if", [](std::string& out, const Brick& b, int level, std::string_view ind) {
             // An operator outside the list makes the condition false.
             const std::string var = variable(b, "var");
             const std::optional<std::string> op = script_operator(required_prop(b, "op"));
             // The value goes on the condition as typed: "5 && 分数 < 10"
             // after "分数 >" reads as a child reads the card.
             const std::string val = expression(b, "value");
             const std::string condition = op ? var + " " + *op + " " + val : "false";
             const BrickList& then_slot = gen::required_slot(b, "then");
             const BrickList& else_slot = gen::required_slot(b, "else");
             line(out, ind, {"if (", condition, ") {"});
             write_block(out, then_slot, level + 1);
             if (!else_slot.empty()) {
                 line(out, ind, {"} else {"});
                 write_block(out, else_slot, level + 1);
             }
             line(out, ind, {"}"});
         }},
    };
    return writers;
}

// The lines of a list at `level`, or the do-nothing line when none is made.
void write_block(std::string& out, const BrickList& actions, int level) {
    std::string ind;
    gen::append_indent(ind, level);
    const std::size_t start = out.size();
    for (const BrickPtr& brick : actions) {
        const auto writer = action_writers().find(brick->btype);
        if (writer != action_writers().end()) writer->second(out, *brick, level, ind);
    }
    if (out.size() == start) line(out, ind, {kNothingToDo});
}

}  // namespace

void PageGenerator::gen_actions_into(std::string& out, const BrickList& actions, int indent) {
    write_block(out, actions, indent);
}

std::string PageGenerator::gen_actions(const BrickList& actions, int indent) {
    std::string out;
    gen_actions_into(out, actions, indent);
    return gen::without_final_break(std::move(out));
}

std::string PageGenerator::make_event_func(const std::string& prefix, const BrickList& actions, int body_level) {
    std::string name = prefix + "_" + std::to_string(js_funcs_.size() + 1);
    std::string func = "  async function " + name + "() {\n";
    gen_actions_into(func, actions, body_level);
    func += "  }";
    js_funcs_.push_back(std::move(func));
    return name;
}

std::optional<std::string> PageGenerator::gen_event_func(const BrickList& actions, const std::string& prefix) {
    if (actions.empty()) return std::nullopt;
    // Hover and leave bodies sit at level 2 wherever the element stands.
    return make_event_func(prefix, actions, 2);
}

std::string PageGenerator::gen_func_js() const {
    std::string out;
    for (const BrickPtr& brick : gen::slot_or_empty(root_, "functions")) {
        if (brick->btype != "define-func") continue;
        const std::string name = unicode::trim(gen::prop_or(*brick, "name", ""));
        if (name.empty()) continue;
        const BrickList& body = gen::required_slot(*brick, "body");
        out += "async function " + script_name(name) + "() {\n";
        gen_actions_into(out, body, 1);
        out += "}\n";
    }
    return gen::without_final_break(std::move(out));
}

}  // namespace tovani
