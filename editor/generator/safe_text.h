#pragma once
// Escaping for the places of the page where a user's value lands. Each
// function keeps text without special characters byte for byte, so ordinary
// values come out exactly as typed. All of them work on bytes: invalid UTF-8
// passes through unchanged.

#include <string>
#include <string_view>

namespace tovani {

// Element texts and attribute values: & < > " ' (ampersand first).
std::string escape_html(std::string_view text);
// The same, written at the end of `out`.
void append_escaped_html(std::string& out, std::string_view text);

// Content of a double-quoted script string: backslash, quote, line breaks,
// U+2028/U+2029, other control characters, and '<' as \u003c so that the
// value can neither close the script element nor start a comment in it.
std::string escape_js_string(std::string_view text);

// Content of a quoted CSS string (the background picture address):
// backslash, both quotes, control characters as hex escapes ("\a "), and
// '<' as "\3c " so the value cannot close the style element.
std::string escape_css_string(std::string_view text);

// A bare value inside the style element (colours, sizes, animation names):
// '<' becomes the CSS escape "\3c " so the value cannot close the element,
// and quotes are escaped so that it cannot open a string that swallows the
// rules after it.
std::string guard_style_value(std::string_view text);

// A bare value or an extension text inside the script element: every "</"
// becomes "<\/" and every "<!--" becomes "<\!--", the two sequences that can
// end the element early or keep it from ending.
std::string guard_script(std::string_view text);

// An extension's style text: every "</" becomes "<\/" (in CSS "\/" is "/",
// so strings and selectors keep their meaning).
std::string guard_style_block(std::string_view text);

}  // namespace tovani
