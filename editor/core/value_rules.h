#pragma once
// What a property value must look like where the page generator writes it
// bare into the page's script or style. The generator writes a value that
// fits exactly as typed and gives any other a harmless form; the stage marks
// such a value with a warning. Both ask here, so they never disagree.

#include <optional>
#include <string>
#include <string_view>

#include "editor/core/script_expression.h"

namespace tovani {

enum class ValueKind {
    Free,           // written quoted or converted, anything goes
    Number,         // a number in a style
    Expression,     // a plain script expression (script_expression.h)
    VariableName,   // a page variable
    FunctionName,   // a user function; blanks at both ends do not count
    Operator,       // one of the comparisons of the drop-down list
    Colour,         // "#" and 3, 4, 6 or 8 hexadecimal digits
    FontSize,       // one of the named font sizes
    Radius,         // one of the named corner radii
    AnimationName,  // a style name; blanks at both ends do not count
    LinkAddress,    // an address a link or 打开网页 may go to (media_address.h)
    PictureAddress, // an address the page may load a picture from
    VideoAddress,   // the same for a video
};

// The kind of property `key` of the built-in block `btype`; Free for every
// property the generator quotes, converts or does not write, and for
// extension blocks.
ValueKind value_kind(std::string_view btype, std::string_view key);

// Whether `value` is what its kind expects.
bool value_fits(ValueKind kind, std::string_view value);

// The plain words the stage shows beside a value that does not fit, or the
// empty text when it fits.
std::string value_warning(std::string_view btype, std::string_view key, std::string_view value);

// The forms underneath, for the generator.
// What an expression field takes: a number (however long) or a plain
// expression, with the binding of its loosest operator; nothing otherwise.
std::optional<Binding> expression_binding(std::string_view text);
// A decimal number that reads the same in script and style: optional sign,
// digits without a leading zero, optional fraction and exponent (ASCII only).
bool is_plain_number(std::string_view text);
// A script identifier that may be declared as a page variable or function:
// letters (Latin, Greek, Cyrillic, Chinese characters, kana, Hangul), "$",
// "_" and digits after the first, not a reserved word and not one of the
// window's names that a page cannot declare.
bool is_script_name(std::string_view text);
// Whether a page variable or function named `name` is written as typed: a
// script name that does not start with "$$", which only rewritten names do.
bool script_name_as_typed(std::string_view name);
// A style identifier (the name of an animation).
bool is_style_name(std::string_view text);
// Whether a code point may stand inside a script identifier.
bool is_script_name_part(char32_t cp);

}  // namespace tovani
