#pragma once
// Reads of brick properties and slots during generation. A read without a
// default that finds nothing fails the run with a message naming the brick.

#include <string>
#include <string_view>

#include "editor/core/brick.h"
#include "editor/core/catalogue.h"
#include "editor/generator/generation_error.h"

namespace tovani::gen {

// "积木「图片」(img)": the brick as messages name it. The properties and
// slots that a run requires are those of built-in types, so their labels
// come from the built-in definitions.
inline std::string describe(const Brick& brick) {
    const BlockDef* def = find_builtin_block(brick.btype);
    return "积木「" + (def ? def->label : brick.btype.str()) + "」(" + brick.btype + ")";
}

inline const std::string& required_prop(const Brick& brick, std::string_view key) {
    if (const std::string* value = brick.prop(key)) return *value;
    throw GenerationError(describe(brick) + " 缺少属性 " + std::string(key));
}

inline const BrickIds& required_slot(const Brick& brick, std::string_view name) {
    if (const BrickIds* list = brick.slot(name)) return *list;
    throw GenerationError(describe(brick) + " 缺少槽 " + std::string(name));
}

inline std::string_view prop_or(const Brick& brick, std::string_view key, std::string_view fallback) {
    const std::string* value = brick.prop(key);
    return value ? std::string_view(*value) : fallback;
}

inline const BrickIds& slot_or_empty(const Brick& brick, std::string_view name) {
    static const BrickIds kEmpty;
    const BrickIds* list = brick.slot(name);
    return list ? *list : kEmpty;
}

// The id of an input element and the target of get-input: "inp_" and the
// input's name with every blank replaced by "_".
inline std::string input_id(std::string_view name) {
    std::string id = "inp_";
    for (char c : name) id += c == ' ' ? '_' : c;
    return id;
}

// Two blanks per level.
inline void append_indent(std::string& out, int level) {
    if (level > 0) out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Drops the line break that ends the last of a run of "\n"-ended lines.
inline std::string without_final_break(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace tovani::gen
