#include "editor/projects/careful_reader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "editor/core/brick_builder.h"
#include "editor/core/catalogue.h"
#include "editor/core/unicode.h"
#include "editor/projects/project_format.h"

namespace tovani {
namespace {

using nlohmann::ordered_json;

const std::string kTooDeep = "积木一层套一层，超过了 " + std::to_string(MAX_BRICK_DEPTH) + " 层，打不开";

}  // namespace

std::string brick_words(const Catalogue& catalogue, const std::string& btype) {
    const BlockDef* def = catalogue.find(btype);
    return def ? "「" + def->label + "」（" + btype + "）" : "（" + btype + "）";
}

namespace {

// Reads nodes from the JSON library's value; every message names the place.
class NodeReader {
public:
    NodeReader(const Catalogue& catalogue, BrickStore::Batch& batch, UnknownTypes unknown)
        : catalogue_(catalogue), builder_(batch), unknown_(unknown) {}

// Where a faulty node sits, for the message.
std::string place_of(const Brick* parent, const std::optional<std::string>& slot) const {
    if (!parent) return "（最外层的积木）";
    return "（在" + brick_words(catalogue_, parent->btype) + "的槽 " + slot.value_or("") + " 里）";
}
std::string place_of(BrickId parent, const std::optional<std::string>& slot) {
    return place_of(parent ? &builder_.bricks().at(parent) : nullptr, slot);
}

// Values are texts; numbers and booleans from hand-written files keep their
// JSON spelling, anything else has no sensible text.
std::string property_value(const ordered_json& value, const std::string& btype, const std::string& key) const {
    switch (value.type()) {
    case ordered_json::value_t::string: return value.get<std::string>();
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float: return value.dump();
    case ordered_json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    default: throw ProjectError("积木" + brick_words(catalogue_, btype) + "的属性 " + key + " 的值不是文字");
    }
}

OrderedMap<std::string> read_props(const ordered_json& props, const Brick& brick) const {
    if (!props.is_object()) throw ProjectError("积木" + brick_words(catalogue_, brick.btype) + "的 props 不是 JSON 对象");
    OrderedMap<std::string> out;
    out.reserve(std::max(props.size(), brick.props.size()));
    for (const auto& [key, value] : props.items()) out.set(key, property_value(value, brick.btype, key));
    // What the file lacks comes from the catalogue, so every editor can draw its row.
    for (const auto& [key, value] : brick.props)
        if (!out.contains(key)) out.set(key, value);
    return out;
}

// The marks of the card: true or false, and a note that is a text.
void read_marks(const ordered_json& data, BrickId brick) {
    const auto words = [&] { return brick_words(catalogue_, builder_.bricks().at(brick).btype); };
    const auto flag = [&](const char* name) {
        const auto member = data.find(name);
        if (member == data.end()) return false;
        if (!member->is_boolean()) throw ProjectError("积木" + words() + "的 " + name + " 不是 true 或 false");
        return member->get<bool>();
    };
    if (flag("collapsed")) builder_.set_collapsed(brick, true);
    if (flag("disabled")) builder_.set_disabled(brick, true);
    if (const auto note = data.find("comment"); note != data.end()) {
        if (!note->is_string()) throw ProjectError("积木" + words() + "的 comment 不是文字");
        builder_.set_comment(brick, note->get<std::string>());
    }
}

BrickId read_node(const ordered_json& data, BrickId parent, std::optional<std::string> slot, int depth) {
    if (depth > MAX_BRICK_DEPTH) throw ProjectError(kTooDeep, ProjectError::Cause::Content);
    if (!data.is_object()) throw ProjectError("积木节点不是 JSON 对象" + place_of(parent, slot));
    const auto btype = data.find("btype");
    if (btype == data.end()) throw ProjectError("积木节点缺少 btype" + place_of(parent, slot));
    if (!btype->is_string()) throw ProjectError("积木节点的 btype 不是文字" + place_of(parent, slot));

    BrickId brick;
    try {
        const std::string& type = btype->get_ref<const std::string&>();
        // A brick of a type the catalogue lacks has none of its own: the
        // node's properties and slots are all it has.
        brick = unknown_ == UnknownTypes::Keep && !catalogue_.find(type) ? builder_.make(type)
                                                                       : builder_.create(catalogue_, type);
    } catch (const TovaniError& e) {
        throw ProjectError(e.what(), ProjectError::Cause::Content);  // "未知的积木类型：<type>"
    }
    const auto at = [this, brick]() -> const Brick& { return builder_.bricks().at(brick); };

    if (const auto props = data.find("props"); props != data.end()) builder_.set_props(brick, read_props(*props, at()));

    read_marks(data, brick);

    const auto slots = data.find("slots");
    if (slots == data.end()) return brick;
    if (!slots->is_object()) throw ProjectError("积木" + brick_words(catalogue_, at().btype) + "的 slots 不是 JSON 对象");
    for (const auto& [name, nodes] : slots->items()) {
        if (!nodes.is_array())
            throw ProjectError("积木" + brick_words(catalogue_, at().btype) + "的槽 " + name + " 不是积木列表");
        BrickIds children;
        children.reserve(nodes.size());
        for (const auto& node : nodes) children.push_back(read_node(node, brick, name, depth + 1));
        // A declared slot keeps its place; other names follow in file order.
        const auto existing = at().slots.index_of(name);
        builder_.set_children(brick, existing ? *existing : builder_.add_slot(brick, name), std::move(children));
    }
    return brick;
}

private:
    const Catalogue& catalogue_;
    BrickBuilder<BrickStore::Batch> builder_;
    UnknownTypes unknown_;
};

// Deepest bracket nesting outside strings. The parser itself needs no stack,
// but a deep value would still have to be walked; refusing it up front keeps
// every later step shallow.
int json_depth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > MAX_JSON_DEPTH) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string syntax_error(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t pos = 0; pos < end;) {
        const char32_t cp = unicode::next_code_point(text, pos);
        if (cp == U'\n') ++line, column = 1;
        else ++column;
    }
    return "内容不是有效的 JSON（第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 个字符附近有错）";
}

bool is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// The reading of every text the quick reader declines: through the JSON
// library's value, with every check in the order the user's message depends on.
ReadBricks careful_read_brick_text(const Catalogue& catalogue, std::string_view text,
                                   const BrickStore::BatchMaker& bricks, UnknownTypes unknown) {
    if (text.starts_with("\xEF\xBB\xBF"))
        throw ProjectError("文件开头带有字节顺序标记（BOM），工程文件必须是不带 BOM 的 UTF-8");
    if (!unicode::is_valid_utf8(text)) throw ProjectError("文件不是 UTF-8 编码的文字");
    if (is_blank(text)) throw ProjectError("文件是空的");
    if (json_depth(text) > MAX_JSON_DEPTH) throw ProjectError(kTooDeep, ProjectError::Cause::Content);

    ordered_json data;
    try {
        data = ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw ProjectError(syntax_error(text, e.byte));
    } catch (const nlohmann::json::exception&) {
        throw ProjectError("内容不是有效的 JSON（有超出范围的数字）");
    }

    BrickStore::Batch batch = bricks.batch();
    const BrickId root = NodeReader(catalogue, batch, unknown).read_node(data, {}, std::nullopt, 1);
    return {std::move(batch), root};
}


ReadBricks careful_read_project_text(const Catalogue& catalogue, std::string_view text,
                                     const BrickStore::BatchMaker& bricks, UnknownTypes unknown) {
    ReadBricks read = careful_read_brick_text(catalogue, text, bricks, unknown);
    const std::string& btype = read.batch.at(read.root).btype;
    if (btype != "page")
        throw ProjectError("最外层的积木必须是「我的页面」（page），这个文件里是" + brick_words(catalogue, btype));
    return read;
}

}  // namespace tovani
