#include "editor/projects/project_file.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/core/unicode.h"
#include "editor/projects/project_reader.h"
#include "editor/projects/text_file.h"

namespace tovani {
namespace {

using nlohmann::ordered_json;

const std::string kTooDeep = "积木一层套一层，超过了 " + std::to_string(MAX_BRICK_DEPTH) + " 层，打不开";


std::string brick_words(const std::string& btype) {
    const BlockDef* def = find_block(btype);
    return def ? "「" + def->label + "」（" + btype + "）" : "（" + btype + "）";
}

// Where a faulty node sits, for the message.
std::string place_of(const Brick* parent, const std::optional<std::string>& slot) {
    if (!parent) return "（最外层的积木）";
    return "（在" + brick_words(parent->btype) + "的槽 " + slot.value_or("") + " 里）";
}

// Values are texts; numbers and booleans from hand-written files keep their
// JSON spelling, anything else has no sensible text.
std::string property_value(const ordered_json& value, const std::string& btype, const std::string& key) {
    switch (value.type()) {
    case ordered_json::value_t::string: return value.get<std::string>();
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float: return value.dump();
    case ordered_json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    default: throw ProjectError("积木" + brick_words(btype) + "的属性 " + key + " 的值不是文字");
    }
}

OrderedMap<std::string> read_props(const ordered_json& props, const Brick& brick) {
    if (!props.is_object()) throw ProjectError("积木" + brick_words(brick.btype) + "的 props 不是 JSON 对象");
    OrderedMap<std::string> out;
    out.reserve(std::max(props.size(), brick.props.size()));
    for (const auto& [key, value] : props.items()) out.set(key, property_value(value, brick.btype, key));
    // What the file lacks comes from the catalogue, so every editor can draw its row.
    for (const auto& [key, value] : brick.props)
        if (!out.contains(key)) out.set(key, value);
    return out;
}

BrickPtr read_node(const ordered_json& data, Brick* parent, std::optional<std::string> slot, int depth) {
    if (depth > MAX_BRICK_DEPTH) throw ProjectError(kTooDeep);
    if (!data.is_object()) throw ProjectError("积木节点不是 JSON 对象" + place_of(parent, slot));
    const auto btype = data.find("btype");
    if (btype == data.end()) throw ProjectError("积木节点缺少 btype" + place_of(parent, slot));
    if (!btype->is_string()) throw ProjectError("积木节点的 btype 不是文字" + place_of(parent, slot));

    BrickPtr brick;
    try {
        brick = Brick::create(btype->get<std::string>());
    } catch (const TovaniError& e) {
        throw ProjectError(e.what());  // "未知的积木类型：<type>"
    }

    if (const auto props = data.find("props"); props != data.end()) brick->props = read_props(*props, *brick);
    brick->parent = parent;
    brick->parent_slot = std::move(slot);

    const auto slots = data.find("slots");
    if (slots == data.end()) return brick;
    if (!slots->is_object()) throw ProjectError("积木" + brick_words(brick->btype) + "的 slots 不是 JSON 对象");
    for (const auto& [name, nodes] : slots->items()) {
        if (!nodes.is_array())
            throw ProjectError("积木" + brick_words(brick->btype) + "的槽 " + name + " 不是积木列表");
        BrickList children;
        children.reserve(nodes.size());
        for (const auto& node : nodes) children.push_back(read_node(node, brick.get(), name, depth + 1));
        // A declared slot keeps its place; other names follow in file order.
        brick->slots.set(name, std::move(children));
    }
    return brick;
}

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

ordered_json serialize(const Brick& brick) {
    ordered_json props = ordered_json::object();
    for (const auto& [key, value] : brick.props) props[key] = value;
    ordered_json slots = ordered_json::object();
    for (const auto& [name, children] : brick.slots) {
        ordered_json nodes = ordered_json::array();
        for (const auto& child : children) nodes.push_back(serialize(*child));
        slots[name] = std::move(nodes);
    }
    ordered_json node = ordered_json::object();
    node["btype"] = brick.btype;
    node["props"] = std::move(props);
    node["slots"] = std::move(slots);
    return node;
}

BrickPtr deserialize(const ordered_json& data, Brick* parent, std::optional<std::string> slot) {
    return read_node(data, parent, std::move(slot), 1);
}

namespace {

// The file text is written straight from the bricks, in the form the JSON
// library's dump(2) gives for serialize: building the JSON value first costs
// more than the writing itself on large pages.
class ProjectWriter {
public:
    std::string text(const Brick& root) {
        write_node(root, 0);
        return std::move(out_);
    }

private:
    void newline(int depth) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void write_string(std::string_view value) {
        // Invalid UTF-8 would make a file nobody can open.
        if (!unicode::is_valid_utf8(value)) throw TovaniError("工程里有不是有效 UTF-8 的文字，无法保存");
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        // Plain characters go out in runs; only quotes, backslashes and
        // control characters are escaped.
        std::size_t run = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
            out_.append(value, run, i - run);
            run = i + 1;
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_ += kHex[(c >> 4) & 0xF];
                out_ += kHex[c & 0xF];
            }
        }
        out_.append(value, run, value.size() - run);
        out_ += '"';
    }

    void member(std::string_view name, int depth) {
        newline(depth);
        write_string(name);
        out_ += ": ";
    }

    // `{…}` with one member per item, or `{}`; `value` writes an item's value.
    template <class Items, class WriteValue>
    void write_object(const Items& items, int depth, WriteValue value) {
        if (items.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [name, item] : items) {
            if (!first) out_ += ',';
            first = false;
            member(name, depth + 1);
            value(item);
        }
        newline(depth);
        out_ += '}';
    }

    void write_children(const BrickList& children, int depth) {
        if (children.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& child : children) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            write_node(*child, depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void write_node(const Brick& brick, int depth) {
        out_ += '{';
        member("btype", depth + 1);
        write_string(brick.btype);
        out_ += ',';
        member("props", depth + 1);
        write_object(brick.props, depth + 1, [&](const std::string& value) { write_string(value); });
        out_ += ',';
        member("slots", depth + 1);
        write_object(brick.slots, depth + 1, [&](const BrickList& children) { write_children(children, depth + 2); });
        newline(depth);
        out_ += '}';
    }

    std::string out_;
};

}  // namespace

std::string project_text(const Brick& root) { return ProjectWriter().text(root); }

namespace {

// The reading of every text the quick reader declines: through the JSON
// library's value, with every check in the order the user's message depends on.
BrickPtr read_any_brick(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        throw ProjectError("文件开头带有字节顺序标记（BOM），工程文件必须是不带 BOM 的 UTF-8");
    if (!unicode::is_valid_utf8(text)) throw ProjectError("文件不是 UTF-8 编码的文字");
    if (is_blank(text)) throw ProjectError("文件是空的");
    if (json_depth(text) > MAX_JSON_DEPTH) throw ProjectError(kTooDeep);

    ordered_json data;
    try {
        data = ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw ProjectError(syntax_error(text, e.byte));
    } catch (const nlohmann::json::exception&) {
        throw ProjectError("内容不是有效的 JSON（有超出范围的数字）");
    }

    return deserialize(data, nullptr, std::nullopt);
}

BrickPtr parse_carefully(std::string_view text) {
    BrickPtr root = read_any_brick(text);
    if (root->btype != "page")
        throw ProjectError("最外层的积木必须是「我的页面」（page），这个文件里是" + brick_words(root->btype));
    return root;
}

}  // namespace

BrickPtr parse_project_text(std::string_view text) {
    if (BrickPtr root = quick_read_project_text(text)) return root;
    return parse_carefully(text);
}

BrickPtr parse_brick_text(std::string_view text) { return read_any_brick(text); }

BrickPtr read_project_file(const std::string& path) {
    if (BrickPtr root = quick_read_project_file(path)) return root;
    std::string text;
    try {
        text = read_text_file(path);
    } catch (const TovaniError& e) {
        throw ProjectError(e.what());
    }
    return parse_carefully(text);
}

void write_project_file(const std::string& path, const Brick& root) {
    const std::string text = project_text(root);
    // What is saved must open again.
    if (text.size() > MAX_TEXT_FILE_BYTES)
        throw TovaniError("写不了文件：" + path + "（工程太大，超过 " + std::to_string(MAX_TEXT_FILE_BYTES >> 20) +
                          " MB，存了也打不开）");
    write_text_file_atomically(path, text);
}

}  // namespace tovani
