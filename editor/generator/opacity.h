#pragma once
// The opacity brick's 0-100 entry as a CSS opacity: the whole number divided
// by 100 and written the way the editor's Python side writes a float.

#include <string>
#include <string_view>

namespace tovani {

// "0.5" for "50", "1.0" for "100", "1" for anything that is not a whole
// number (or a missing value, nullptr). Accepts Unicode white space at both
// ends, a sign, decimal digits of any script, single underscores between
// digits and leading zeros.
std::string opacity_css(const std::string* value);

// Shortest text that reads back as `x`, with ".0" on whole numbers below
// 1e16 and an exponent from 1e16 on ("1e+16", "1.2345e+20").
std::string python_float_repr(double x);

}  // namespace tovani
