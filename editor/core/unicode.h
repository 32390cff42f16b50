#pragma once
// UTF-8 helpers with the rules of the editor's texts: white space is what
// Python's str.isspace() accepts (the ideographic space U+3000 included) and a
// decimal digit is any character of the Unicode category Nd.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovani::unicode {

bool is_valid_utf8(std::string_view text);

// Whether `byte` continues a character rather than starting one.
inline bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The start of the character that byte `offset` of `text` belongs to.
inline std::size_t character_start(std::string_view text, std::size_t offset) {
    while (offset > 0 && offset < text.size() && is_continuation(text[offset])) --offset;
    return offset;
}

// Decodes the code point at `pos` and advances `pos`; invalid bytes decode as
// U+FFFD one byte at a time.
char32_t next_code_point(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t cp);

bool is_space(char32_t cp);

// Value 0..9 of a decimal digit of any script, or nullopt.
std::optional<int> decimal_value(char32_t cp);

// Removes white space at both ends.
std::string trim(std::string_view text);
// The same without a copy: the part of `text` between its white space.
std::string_view trim_view(std::string_view text);

}  // namespace tovani::unicode
