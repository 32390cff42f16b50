#pragma once
// The forms in which property values stand bare in the page's script and
// style. A value that fits its kind (editor/core/value_rules.h) comes out
// exactly as typed; any other gets a form that cannot end the expression,
// statement or declaration it stands in, and keeps the page working.

#include <optional>
#include <string>
#include <string_view>

#include "editor/core/value_rules.h"

namespace tovani {

// A plain expression exactly as typed, or else a script string literal of
// the text (the script then compares, adds and multiplies it as it would a
// number). An expression whose loosest operator binds looser than `at_most`
// is put in parentheses, so the block's own operators around it (几秒 times
// 1000) take it whole.
std::string script_expression(std::string_view value, Binding at_most = Binding::Logical);

// A page variable or function name. A name that is not one becomes "$$" and
// its characters, each one that cannot stand in a name written as "$", its
// hexadecimal code and "_"; names that are identifiers never start with "$$",
// so two different names never meet. script_name_as_typed (value_rules.h)
// says whether it gives `name` back unchanged.
std::string script_name(std::string_view name);

// The name after call-func: blanks at both ends are ignored like the
// function's own name ignores them, and plain blanks are kept as typed.
std::string called_function_name(std::string_view value);

// An operator from the list, or nullopt: the condition is then false.
std::optional<std::string> script_operator(std::string_view value);

// A style identifier (the name of keyframes): the name itself, or the name with every character that
// may not stand there written as a style escape ("\", hexadecimal code, " "),
// which the style reads back as the same name.
std::string style_name(std::string_view name);

// The name after use-anim, by the same rule as called_function_name.
std::string animation_name(std::string_view value);

}  // namespace tovani
