/*
 * Lists the block types in a project's JSON that the catalogue does not know, in one streaming
 * parse, and words the message asking the user to load them. TypeCollector remembers whether the
 * last key was "btype"; the string event that follows is checked against the catalogue and
 * recorded once, in order of first use. Every other value event clears that flag.
 */
#include "editor/projects/unknown_types.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/projects/text_file.h"

namespace tovani {

namespace {

// Notes the string that follows each "btype" key; everything else passes.
class TypeCollector : public nlohmann::json::json_sax_t {
public:
    explicit TypeCollector(const Catalogue& catalogue) : catalogue_(catalogue) {}

    std::vector<std::string> unknown;

    // Every key resets the flag, so only the value directly after "btype" is looked at.
    bool key(string_t& name) override {
        after_btype_ = name == "btype";
        return true;
    }
    bool string(string_t& value) override {
        // A linear search keeps first-use order.
        if (after_btype_ && !catalogue_.contains(value) && std::find(unknown.begin(), unknown.end(), value) == unknown.end())
            unknown.push_back(value);
        after_btype_ = false;
        return true;
    }
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    // Clearing here means {"btype": {...}} lets none of the nested strings count as a type.
    bool start_object(std::size_t) override { return value(); }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return value(); }
    bool end_array() override { return true; }
    // Returning false stops the parse; types noted before the error are still returned.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value() {
        after_btype_ = false;
        return true;
    }
    const Catalogue& catalogue_;
    bool after_btype_ = false;
};

}  // namespace

std::vector<std::string> unknown_block_types(const Catalogue& catalogue, std::string_view text) {
    TypeCollector collector(catalogue);
    // Not strict: text after the first JSON value is no error.
    nlohmann::json::sax_parse(text.begin(), text.end(), &collector, nlohmann::json::input_format_t::json, false);
    return collector.unknown;
}

std::vector<std::string> unknown_block_types_in_file(const Catalogue& catalogue, const std::string& path) {
    try {
        return unknown_block_types(catalogue, read_text_file(path));
    } catch (const TovaniError&) {
        // An unreadable file gives an empty list rather than an exception.
        return {};
    }
}

std::string extension_blocks_message(const std::vector<std::string>& types) {
    std::string names;
    // No separator before the first name: {"card", "map"} gives "card、map".
    for (const std::string& type : types) names += (names.empty() ? "" : "、") + type;
    return "这个工程用到了扩展积木：" + names + "。请先在「🧩 扩展」里加载定义它的扩展，再打开。";
}

}  // namespace tovani
