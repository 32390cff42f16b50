// Values that could break the page or inject code come out escaped for the
// place they land in; ordinary values stay as typed.

#include <gtest/gtest.h>

#include <functional>

#include "editor/generator/page_generator.h"
#include "editor/generator/safe_text.h"
#include "tests/generator/bricks.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::add;
using testing::make;

// A page with `value` in one place.
using Placement = std::function<void(const BrickPtr& page, const std::string& value)>;

// Puts v into the text of an alert brick in the page's onload slot. This is the script-string
// context that the first rows test one character class at a time.
void in_alert(const BrickPtr& page, const std::string& v) { add(page, "onload", make("alert", {{"text", v}})); }

// Counts the occurrences of what in text. The search resumes one character after each match, so
// overlapping matches count too: "aaa" searched for "aa" gives "2". The count comes back as a
// string so the checks below can compare it with "1".
std::string count_text(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return std::to_string(n);
}

// One placement case: a label printed on failure, the function that puts the value into a page,
// the value itself, and a substring the generated page must contain.
struct Row {
    const char* place;
    Placement put;
    std::string value;
    std::string expected;  // must occur in the page
};

// Quote, apostrophe, backslash, angle brackets, ampersand, line break,
// U+2028, an element end, CJK and an emoji in one value.
const std::string kNasty = "a\"'\\<>&\n\u2028</script>你😀";
// The same without the line break, which no address may hold.
const std::string kNastyAddress = "a\"'\\<>&\u2028</script>你😀";

// Each row gets a fresh page. The row's value goes in, the whole page is generated with the
// built-in catalogue, and the expected escaped form must appear in it.
TEST(SafeOutput, EveryPlaceEscapesForItsContext) {
    const Row rows[] = {
        // Script strings: one character class per row.
        {"alert", in_alert, "说\"你好\"", "alert(\"说\\\"你好\\\"\");"},
        {"alert", in_alert, "a\\b", "alert(\"a\\\\b\");"},
        {"alert", in_alert, "a<b>c&d", "alert(\"a\\u003cb>c&d\");"},
        {"alert", in_alert, "一\n二\r三\t", "alert(\"一\\n二\\r三\\t\");"},
        {"alert", in_alert, "x\u2028y\u2029z\x01", "alert(\"x\\u2028y\\u2029z\\u0001\");"},
        {"alert", in_alert, "</script><script>", "alert(\"\\u003c/script>\\u003cscript>\");"},
        {"alert", in_alert, "你好😀", "alert(\"你好😀\");"},
        {"alert", in_alert, "it's", "alert(\"it's\");"},
        // Every other place with the whole set at once.
        // An address with a line break is left out (see the address tests): this one has none.
        {"goto", [](auto& p, auto& v) { add(p, "onload", make("goto", {{"url", v}})); }, kNastyAddress,
         "location.href = \"a\\\"'\\\\\\u003c>&\\u2028\\u003c/script>你😀\";"},
        {"set-text", [](auto& p, auto& v) { add(p, "onload", make("set-text", {{"text", v}})); }, kNasty,
         "this.textContent = \"a\\\"'\\\\\\u003c>&\\n\\u2028\\u003c/script>你😀\";"},
        {"set-color", [](auto& p, auto& v) { add(p, "onload", make("set-color", {{"color", v}})); }, "</script>",
         "this.style.color = \"\\u003c/script>\";"},
        {"get-input", [](auto& p, auto& v) { add(p, "onload", make("get-input", {{"name", v}})); }, "a \"b\"",
         "document.getElementById(\"inp_a_\\\"b\\\"\").value;"},
        {"set-var value", [](auto& p, auto& v) { add(p, "onload", make("set-var", {{"value", v}})); },
         "\"x\" </SCRIPT> <!--", "分数 = \"\\\"x\\\" \\u003c/SCRIPT> \\u003c!--\";"},
        {"variable name", [](auto& p, auto& v) { add(p, "onload", make("add-var", {{"name", v}})); },
         "a</script>", "  let $$a$3c_$2f_script$3e_ = 0;"},
        {"call-func", [](auto& p, auto& v) { add(p, "onload", make("call-func", {{"name", v}})); }, "f</x>",
         "await $$f$3c_$2f_x$3e_();"},
        {"define-func", [](auto& p, auto& v) { add(p, "functions", make("define-func", {{"name", v}})); },
         "g</script>", "async function $$g$3c_$2f_script$3e_() {"},
        {"repeat", [](auto& p, auto& v) { add(p, "onload", make("repeat", {{"times", v}})); }, "3</script>",
         "i < \"3\\u003c/script>\"; i++"},
        // HTML attributes and texts.
        {"p text", [](auto& p, auto& v) { add(p, "body", make("p", {{"text", v}})); }, kNasty,
         "<p>a&quot;&#x27;\\&lt;&gt;&amp;\n\u2028&lt;/script&gt;你😀</p>"},
        {"img src", [](auto& p, auto& v) { add(p, "body", make("img", {{"src", v}})); }, "x\" onerror=\"alert(1)",
         "<img src=\"x&quot; onerror=&quot;alert(1)\" alt=\"图片\">"},
        {"img alt", [](auto& p, auto& v) { add(p, "body", make("img", {{"alt", v}})); }, "a<b & 'c'",
         "alt=\"a&lt;b &amp; &#x27;c&#x27;\">"},
        {"a href", [](auto& p, auto& v) { add(p, "body", make("a", {{"href", v}})); }, "https://x.cn/?a=1&b=\"2\"",
         "<a href=\"https://x.cn/?a=1&amp;b=&quot;2&quot;\">"},
        {"placeholder", [](auto& p, auto& v) { add(p, "body", make("input", {{"placeholder", v}})); }, "\">",
         "placeholder=\"&quot;&gt;\">"},
        {"input id", [](auto& p, auto& v) { add(p, "body", make("input", {{"name", v}})); }, "x\"y z",
         "<input id=\"inp_x&quot;y_z\""},
        {"style attribute", [](auto& p, auto& v) {
             // The h1's font-size value is hostile. The expected page holds the plain h1 with no
             // style attribute, so this value is dropped rather than escaped.
             add(add(p, "body", make("h1")), "style", make("font-size", {{"size", v}}));
         }, "1px\"><script>", "<h1>大标题</h1>"},
        // The style element.
        {"bgimage", [](auto& p, auto& v) { p->props.set("bgimage", v); }, " a'b\\c\"d\u2028</style> ",
         "background-image:url('a\\'b\\\\c\\\"d\u2028\\3c /style>');"},
        {"bgcolor", [](auto& p, auto& v) { p->props.set("bgcolor", v); }, "red\"</style>",
         "color: #222;  }"},
        {"keyframes", [](auto& p, auto& v) {
             // One hostile value serves as both the animation's name and the rotate value of its
             // "to" step. The name comes out as CSS hex escapes, and the "to" step is left empty.
             BrickPtr anim = add(p, "animations", make("define-anim", {{"name", v}}));
             add(anim, "to", make("rotate", {{"value", v}}));
         }, "x</style>", "@keyframes x\\3c \\2f style\\3e  {\n  from {  }\n  to {  }"},
    };
    // The rows share nothing, because page, value and output are all rebuilt per row.
    for (const Row& row : rows) {
        BrickPtr page = make("page");
        row.put(page, row.value);
        const std::string text = generate_page(*page, builtin_catalogue());
        // On failure the label and the whole generated page are printed.
        EXPECT_NE(text.find(row.expected), std::string::npos) << row.place << "\n" << text;
        // Nothing closes an element early.
        EXPECT_EQ(count_text(text, "</script"), "1") << row.place;
        EXPECT_EQ(count_text(text, "</style"), "1") << row.place;
    }
}

// guard_script and guard_style_block work on a whole block of extension text, not on a single
// value.
TEST(SafeOutput, ExtensionTextsCannotCloseTheirElement) {
    // In this input, each "</" becomes "<\/" and "<!" becomes "<\!", whatever the case of the
    // letters after them. "a <" followed by a space is left as it is.
    EXPECT_EQ(guard_script("if (a </b/) s = \"</SCRIPT>\"; // <!-- x"),
              "if (a <\\/b/) s = \"<\\/SCRIPT>\"; // <\\!-- x");
    // Only "</" is broken up in a style block; "a<b" stays as typed.
    EXPECT_EQ(guard_style_block(".x::after { content: \"</style>\"; } a<b"),
              ".x::after { content: \"<\\/style>\"; } a<b");
    // The control character 0x01 becomes the CSS escape "\1 ". Its trailing space ends the escape,
    // so the 'b' after it is not read as a hex digit. The literal is split so that C++ does not
    // read \x01b as one escape.
    EXPECT_EQ(escape_css_string("a\x01" "b"), "a\\1 b");
}

}  // namespace
}  // namespace tovani
