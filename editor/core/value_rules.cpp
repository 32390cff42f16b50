/*
 * Decides, for each block type and property key, what shape a value must have, and which warning
 * the stage shows when the value has another shape. A table keyed by (block type, key) gives each
 * listed field a ValueKind and its warning words. value_kind and value_warning look fields up in
 * that table, and value_fits checks a value against a kind using the number, name, colour and list
 * tests below. Address kinds go to is_allowed_address and address_refusal, so their warning can
 * name the reason a value is refused. Fields absent from the table are Free and never get a
 * warning.
 */
#include "editor/core/value_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "editor/core/catalogue.h"
#include "editor/core/media_address.h"
#include "editor/core/script_expression.h"
#include "editor/core/unicode.h"

namespace tovani {
namespace {

// One table entry: the kind a field's value must have, and the words shown when it does not have
// it.
struct Field {
    ValueKind kind;
    const char* warning;
};

// Shared by every variable, function and animation name field in the table.
constexpr const char* kNameWarning = "名字里不能有空格和符号";

// What an expression field takes, in words a child reads.
constexpr const char* kValueWarning = "要填数字、变量名、带引号的文字或算式（比如 分数 + 1），别的会当作文字";
// Shared by both link fields, the "a"/"href" and "goto"/"url" entries.
constexpr const char* kLinkWarning = "网址要以 http:// 或 https:// 开头，网页里不会用这个网址";

// Built once, on first call, as a function-local static. Its keys are views of string literals, so
// a lookup compares text and a caller's views need only live for the call.
const std::map<std::pair<std::string_view, std::string_view>, Field>& fields() {
    static const std::map<std::pair<std::string_view, std::string_view>, Field> table = {
        {{"repeat", "times"}, {ValueKind::Expression, "几次要填数字或算式（比如 3 * 2），别的会当作文字"}},
        {{"wait", "seconds"}, {ValueKind::Expression, "几秒要填数字或算式（比如 0.5），别的会当作文字"}},
        {{"add-var", "value"}, {ValueKind::Expression, "加多少要填数字或算式（比如 金币 * 2），别的会当作文字"}},
        {{"random", "min"}, {ValueKind::Expression, "最小要填数字或算式（比如 等级 + 1），别的会当作文字"}},
        {{"random", "max"}, {ValueKind::Expression, "最大要填数字或算式（比如 等级 * 10），别的会当作文字"}},
        {{"rotate", "value"}, {ValueKind::Number, "旋转角度要填数字"}},
        {{"scale", "value"}, {ValueKind::Number, "缩放倍数要填数字"}},
        {{"translateX", "value"}, {ValueKind::Number, "左右移动要填数字"}},
        {{"translateY", "value"}, {ValueKind::Number, "上下移动要填数字"}},
        {{"use-anim", "duration"}, {ValueKind::Number, "秒数要填数字"}},
        {{"set-var", "value"}, {ValueKind::Expression, kValueWarning}},
        {{"if", "value"}, {ValueKind::Expression, kValueWarning}},
        {{"set-var", "name"}, {ValueKind::VariableName, kNameWarning}},
        {{"add-var", "name"}, {ValueKind::VariableName, kNameWarning}},
        {{"get-input", "var"}, {ValueKind::VariableName, kNameWarning}},
        {{"random", "var"}, {ValueKind::VariableName, kNameWarning}},
        {{"if", "var"}, {ValueKind::VariableName, kNameWarning}},
        {{"call-func", "name"}, {ValueKind::FunctionName, kNameWarning}},
        {{"define-func", "name"}, {ValueKind::FunctionName, kNameWarning}},
        {{"if", "op"}, {ValueKind::Operator, "比较要从列表里选"}},
        {{"page", "bgcolor"}, {ValueKind::Colour, "颜色要从调色板里选"}},
        {{"text-color", "color"}, {ValueKind::Colour, "颜色要从调色板里选"}},
        {{"bg-color", "color"}, {ValueKind::Colour, "颜色要从调色板里选"}},
        {{"font-size", "size"}, {ValueKind::FontSize, "大小要从列表里选"}},
        {{"radius", "size"}, {ValueKind::Radius, "圆角要从列表里选"}},
        {{"use-anim", "name"}, {ValueKind::AnimationName, kNameWarning}},
        {{"define-anim", "name"}, {ValueKind::AnimationName, kNameWarning}},
        {{"a", "href"}, {ValueKind::LinkAddress, kLinkWarning}},
        {{"goto", "url"}, {ValueKind::LinkAddress, kLinkWarning}},
        {{"img", "src"}, {ValueKind::PictureAddress, "图片地址要填网址，或者点「选择文件…」选一张图片"}},
        {{"page", "bgimage"}, {ValueKind::PictureAddress, "背景图片要填网址，或者点「选择文件…」选一张图片"}},
        {{"video", "src"}, {ValueKind::VideoAddress, "视频地址要填网址，或者点「选择文件…」选一个视频"}},
    };
    return table;
}

// The use of an address kind, or nothing for the other kinds.
std::optional<AddressUse> address_use(ValueKind kind) {
    // Maps the three address kinds onto the use that media_address.h checks; value_fits and
    // value_warning treat a present result as the sign of an address field.
    switch (kind) {
    case ValueKind::LinkAddress: return AddressUse::Link;
    case ValueKind::PictureAddress: return AddressUse::Picture;
    case ValueKind::VideoAddress: return AddressUse::Video;
    default: return std::nullopt;
    }
}

// Why an address field's value is left out: the reason when it says more
// than the field's own words.
std::string address_warning(AddressUse use, AddressRefusal refusal, const char* field_words) {
    // Only the Data refusal depends on the use: for a link the data address itself is named as the
    // reason, while for a picture or video it falls through to the field's own words, as
    // OtherScheme does. None yields the empty text, which value_warning returns as "fits".
    switch (refusal) {
    case AddressRefusal::None: return {};
    case AddressRefusal::Script: return "地址不能是 javascript: 这样的脚本，网页里不会用它";
    case AddressRefusal::ControlCharacter: return "地址里有看不见的控制字符（比如换行），网页里不会用它";
    case AddressRefusal::File: return "链接不能打开电脑里的文件（file:），网页里不会用它";
    case AddressRefusal::Data:
        if (use == AddressUse::Link) return "链接不能用 data: 地址，网页里不会用它";
        break;
    case AddressRefusal::OtherScheme: break;
    }
    return field_words;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Letters that start a script identifier, for the scripts a child here
// writes names in. Other letters are left out on purpose: a name that uses
// them still works, in its rewritten form.
bool is_name_letter(char32_t cp) {
    // ASCII letters, "$" and "_" are checked first, so most names never reach the range table.
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '$' || cp == '_') return true;
    // Inclusive code point ranges, searched one by one; the count 25 must match the number of
    // entries.
    static constexpr std::array<std::pair<char32_t, char32_t>, 25> kRanges = {{
        {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F},                      // Latin
        {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},    // Greek
        {0x03A3, 0x03F5}, {0x03F7, 0x03FF},                                        //
        {0x0400, 0x0481}, {0x048A, 0x052F},                                        // Cyrillic
        {0x3005, 0x3007}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF},    // 々〆〇, kana
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9},    // Chinese characters
        {0xAC00, 0xD7A3},                                                          // Hangul
        {0x20000, 0x2A6DF}, {0x2A700, 0x2B739}, {0x2B740, 0x2B81D}, {0x2B820, 0x2CEA1}, {0x2CEB0, 0x2EBE0},
    }};
    return std::any_of(kRanges.begin(), kRanges.end(), [cp](const auto& r) { return cp >= r.first && cp <= r.second; });
}

// Reserved words, and window names a page script cannot declare again.
const std::set<std::string_view>& unusable_names() {
    // Compared byte for byte, so case matters: "If" or "Window" is not rejected by this set.
    static const std::set<std::string_view> names = {
        "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do",
        "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "implements", "import",
        "in", "instanceof", "interface", "let", "new", "null", "package", "private", "protected", "public",
        "return", "static", "super", "switch", "this", "throw", "true", "try", "typeof", "var", "void", "while",
        "with", "yield",
        "Infinity", "NaN", "undefined", "document", "location", "top", "window",
    };
    return names;
}

bool in_list(const NamedValues& list, std::string_view value) {
    // Compares against the second member of each pair, and only an exact match counts.
    return std::any_of(list.begin(), list.end(), [value](const auto& item) { return item.second == value; });
}

// Blanks at both ends do not change a name that is trimmed before use.
bool trimmed_fits(std::string_view value, bool (*fits)(std::string_view)) {
    // trim returns a std::string; that temporary lives until fits returns, so the view fits
    // receives stays valid.
    return fits(unicode::trim(value));
}

}  // namespace

// After the first character only ASCII digits are added; digits of other scripts make a name fail.
bool is_script_name_part(char32_t cp) { return is_name_letter(cp) || (cp >= '0' && cp <= '9'); }

// Reads an optional sign, integer digits, an optional fraction and an optional exponent, and
// accepts only if nothing is left over. ".5" and "+1e-3" pass; "5." and "1e" fail for want of
// digits; "" and "-" fail with no digits at all.
bool is_plain_number(std::string_view text) {
    std::size_t i = 0;
    // Consumes a run of ASCII digits starting at i and returns how many it read; i is shared with
    // the enclosing function.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && is_ascii_digit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t int_start = i;
    const std::size_t int_digits = digits();
    // "010" is an octal number in old scripts and "010.5" no number at all.
    if (int_digits > 1 && text[int_start] == '0') return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    } else if (int_digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Trailing text such as "1px" or a blank makes the whole value fail.
    return i == text.size();
}

bool is_script_name(std::string_view text) {
    // The reserved-word check is on the exact bytes, before any decoding.
    if (text.empty() || unusable_names().count(text)) return false;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        // Decodes one code point at a time. The first must be a name letter; later ones may also
        // be ASCII digits, so "a1" passes and "1a" fails.
        const char32_t cp = unicode::next_code_point(text, pos);
        if (!(first ? is_name_letter(cp) : is_script_name_part(cp))) return false;
        first = false;
    }
    // A replacement character from a broken byte is no letter, so the text
    // is valid UTF-8 here.
    return true;
}

// A typed "$$x" is a valid script name that still fails here, because "$$" marks rewritten names.
bool script_name_as_typed(std::string_view name) { return is_script_name(name) && name.substr(0, 2) != "$$"; }

bool is_style_name(std::string_view text) {
    // Any character beyond ASCII may stand in a style identifier.
    const auto start_char = [](unsigned char c) {
        // Works on single bytes: every byte at or above 0x80 passes, so once the text is valid
        // UTF-8 every multi-byte character passes as a whole.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    };
    const auto name_char = [&](unsigned char c) { return start_char(c) || is_ascii_digit(c) || c == '-'; };
    // The byte-wise checks below rely on this; without it, an invalid sequence would pass on its
    // high bytes.
    if (!unicode::is_valid_utf8(text)) return false;
    std::size_t i = 0;
    // Two leading hyphens let the rest start with any name character, digits included, as in
    // "--2x". Otherwise one optional hyphen must be followed by a start character, so "-2x" and
    // "2x" fail.
    if (text.size() >= 2 && text[0] == '-' && text[1] == '-') {
        i = 2;
    } else {
        if (i < text.size() && text[i] == '-') ++i;
        if (i >= text.size() || !start_char(static_cast<unsigned char>(text[i]))) return false;
    }
    for (; i < text.size(); ++i)
        if (!name_char(static_cast<unsigned char>(text[i]))) return false;
    // A control character beyond ASCII (U+0080..U+009F) is still a name
    // character; blanks of other scripts are too, and harmless.
    return true;
}

std::optional<Binding> expression_binding(std::string_view text) {
    // A number keeps being one however long it is.
    if (is_plain_number(text)) return Binding::Operand;
    // Anything that is not a plain number is left to plain_expression; its nullopt means the
    // field's value does not fit.
    return plain_expression(text);
}

ValueKind value_kind(std::string_view btype, std::string_view key) {
    const auto it = fields().find({btype, key});
    // Pairs not in the table, extension blocks among them, are Free.
    return it == fields().end() ? ValueKind::Free : it->second.kind;
}

bool value_fits(ValueKind kind, std::string_view value) {
    switch (kind) {
    // Free accepts anything, the empty text included.
    case ValueKind::Free: return true;
    case ValueKind::Number: return is_plain_number(value);
    case ValueKind::Expression: return expression_binding(value).has_value();
    // Unlike FunctionName there is no trimming here, so " score" with a leading blank fails as a
    // variable name.
    case ValueKind::VariableName: return is_script_name(value);
    case ValueKind::FunctionName: return trimmed_fits(value, is_script_name);
    // OPS, FONTSIZES and RADII are lists of pairs, and the value must equal the second member of
    // one entry exactly.
    case ValueKind::Operator: return in_list(OPS, value);
    case ValueKind::Colour: {
        // n counts the hex digits after "#". The empty check that follows ends the && chain before
        // n or value[0] is used. "#0f08" gives n = 4 and passes; "#12345" gives n = 5 and fails.
        const std::size_t n = value.size() - 1;
        return !value.empty() && value[0] == '#' && (n == 3 || n == 4 || n == 6 || n == 8) &&
               std::all_of(value.begin() + 1, value.end(), is_hex_digit);
    }
    case ValueKind::FontSize: return in_list(FONTSIZES, value);
    case ValueKind::Radius: return in_list(RADII, value);
    case ValueKind::AnimationName: {
        // No animation chosen yet is a choice too.
        const std::string name = unicode::trim(value);
        // The trimmed copy is what must be a style name, so blanks around a name are ignored and a
        // value of blanks alone counts as "no choice".
        return name.empty() || is_style_name(name);
    }
    case ValueKind::LinkAddress:
    case ValueKind::PictureAddress:
    // address_use is engaged for exactly these three kinds, so the dereference always finds a
    // value.
    case ValueKind::VideoAddress: return is_allowed_address(*address_use(kind), value);
    }
    // Reached only if kind holds a value outside the listed enumerators.
    return true;
}

std::string value_warning(std::string_view btype, std::string_view key, std::string_view value) {
    const auto it = fields().find({btype, key});
    // Fields not in the table never get a warning.
    if (it == fields().end()) return {};
    const auto [kind, words] = it->second;
    // Address fields skip value_fits: the refusal reported by media_address.h picks the words, and
    // None gives the empty text.
    if (const std::optional<AddressUse> use = address_use(kind))
        return address_warning(*use, address_refusal(*use, value), words);
    // Every other kind shows its field's words whenever value_fits says no.
    return value_fits(kind, value) ? std::string() : std::string(words);
}

}  // namespace tovani
