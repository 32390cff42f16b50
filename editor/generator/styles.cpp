// Style bricks: the style map of a list, its text, and the keyframes rules.
//
// A value that is not what its kind expects (value_rules.h) leaves its
// declaration or transform out; animation names that are no identifier are
// written with style escapes.

#include <optional>
#include <string_view>
#include <unordered_map>

#include "editor/core/unicode.h"
#include "editor/core/value_rules.h"
#include "editor/generator/brick_reads.h"
#include "editor/generator/opacity.h"
#include "editor/generator/page_generator.h"
#include "editor/generator/safe_text.h"
#include "editor/generator/safe_values.h"

namespace tovani {
namespace {

using gen::required_prop;

// What one style brick does to the map.
struct StyleRule {
    enum Kind { Value, Fixed, Opacity, Transform, Animation } kind;
    const char* key = "";     // CSS property (Value, Fixed, Opacity) or transform function with "("
    const char* source = "";  // property read (Value, Opacity, Transform) or the fixed value
    const char* unit = "";    // closes a transform item
    ValueKind value_kind = ValueKind::Free;  // what a Value or Transform must be to be written
};

const std::unordered_map<std::string_view, StyleRule>& style_rules() {
    static const std::unordered_map<std::string_view, StyleRule> rules = {
        {"text-color", {StyleRule::Value, "color", "color", "", ValueKind::Colour}},
        {"bg-color", {StyleRule::Value, "background", "color", "", ValueKind::Colour}},
        {"font-size", {StyleRule::Value, "font-size", "size", "", ValueKind::FontSize}},
        {"radius", {StyleRule::Value, "border-radius", "size", "", ValueKind::Radius}},
        {"center", {StyleRule::Fixed, "text-align", "center"}},
        {"bold", {StyleRule::Fixed, "font-weight", "bold"}},
        {"opacity", {StyleRule::Opacity, "opacity", "value"}},
        {"rotate", {StyleRule::Transform, "rotate(", "value", "deg)", ValueKind::Number}},
        {"scale", {StyleRule::Transform, "scale(", "value", ")", ValueKind::Number}},
        {"translateX", {StyleRule::Transform, "translateX(", "value", "px)", ValueKind::Number}},
        {"translateY", {StyleRule::Transform, "translateY(", "value", "px)", ValueKind::Number}},
        {"use-anim", {StyleRule::Animation, "animation"}},
    };
    return rules;
}

// The animation of a use-anim brick, or nullopt when its duration is not a
// number. Its name is written by the keyframes' rule (animation_name).
std::optional<std::string> animation_value(const Brick& brick) {
    const std::string* loop = brick.prop("loop");
    const char* loop_word = loop && *loop == "无限" ? "infinite" : "1";
    const std::string& name = required_prop(brick, "name");
    const std::string& duration = required_prop(brick, "duration");
    if (!value_fits(ValueKind::Number, duration)) return std::nullopt;
    return animation_name(name) + " " + duration + "s ease " + loop_word;
}

}  // namespace

StyleMap PageGenerator::style_dict(const BrickReader& bricks, const BrickIds& style_bricks) {
    StyleMap map;
    std::string transforms;
    for (BrickId id : style_bricks) {
        const Brick* brick = &bricks.at(id);
        const auto rule = style_rules().find(brick->btype);
        if (rule == style_rules().end()) continue;
        const StyleRule& r = rule->second;
        switch (r.kind) {
        case StyleRule::Value: {
            const std::string& value = required_prop(*brick, r.source);
            if (value_fits(r.value_kind, value)) map.set(r.key, value);
            break;
        }
        case StyleRule::Fixed: map.set(r.key, r.source); break;
        case StyleRule::Opacity: map.set(r.key, opacity_css(brick->prop(r.source))); break;
        case StyleRule::Animation:
            if (std::optional<std::string> animation = animation_value(*brick)) map.set(r.key, std::move(*animation));
            break;
        case StyleRule::Transform: {
            const std::string& value = required_prop(*brick, r.source);
            if (!value_fits(r.value_kind, value)) break;
            if (!transforms.empty()) transforms += ' ';
            transforms += r.key;
            transforms += value;
            transforms += r.unit;
            break;
        }
        }
    }
    // Transforms always come last, whatever their place in the list.
    if (!transforms.empty()) map.set("transform", std::move(transforms));
    return map;
}

std::string PageGenerator::gen_style(const BrickReader& bricks, const BrickIds& style_bricks) {
    std::string text;
    for (const auto& [name, value] : style_dict(bricks, style_bricks)) {
        if (!text.empty()) text += ';';
        text += name;
        text += ':';
        text += value;
    }
    return text;
}

std::string PageGenerator::gen_anim_css() const {
    std::string out;
    for (BrickId id : gen::slot_or_empty(root_, "animations")) {
        const Brick& brick = bricks_.at(id);
        if (brick.btype != "define-anim") continue;
        const std::string name = unicode::trim(gen::prop_or(brick, "name", ""));
        if (name.empty()) continue;
        // A use-anim brick inside a keyframe would animate the animation.
        const auto keyframe = [this](const BrickIds& slot) {
            BrickIds kept;
            for (BrickId b : slot)
                if (bricks_.at(b).btype != "use-anim") kept.push_back(b);
            return guard_style_value(gen_style(bricks_, kept));
        };
        if (!out.empty()) out += '\n';
        out += "@keyframes " + guard_style_value(style_name(name)) + " {\n";
        out += "  from { " + keyframe(gen::slot_or_empty(brick, "from")) + " }\n";
        out += "  to { " + keyframe(gen::slot_or_empty(brick, "to")) + " }\n";
        out += "}";
    }
    return out;
}

}  // namespace tovani
