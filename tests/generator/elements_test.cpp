// Element texts and the numbering of event functions.

#include <gtest/gtest.h>

#include "editor/core/catalogue.h"
#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::add;
using testing::builtin_catalogue;
using testing::lines;
using testing::make;

// What one generator yields for a page's body: the element text, and the event functions it
// numbered while writing that text, one string per function.
struct Generated {
    std::string body;
    std::vector<std::string> funcs;
};

// Writes only the children of the page's body slot, at level 1. Each top element is indented by
// two spaces and each nested one by two more. js_funcs is read afterwards because the functions
// are numbered and collected as the elements are written. at throws std::out_of_range on a page
// without a body slot.
Generated generate_body(const BrickPtr& page) {
    PageGenerator generator(*page, builtin_catalogue());
    Generated out;
    out.body = generator.gen_children(page->slots.at("body"), 1);
    out.funcs = generator.js_funcs();
    return out;
}

// Puts a newline between parts and none at the end, so {"a", "b"} gives "a\nb" and an empty list
// gives an empty string, matching what lines builds for the expected text.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
}

// Numbers follow writing order. The div's hover takes 1 before its children are written. The
// button then takes 2 and 3 for hover and leave, and 4 for onclick, although onclick is the first
// attribute it writes.
TEST(Elements, EveryBuiltInFormAndItsEventFunctions) {
    BrickPtr page = make("page");
    BrickPtr div = add(page, "body", make("div"));
    // Both style children end up in one style attribute, in slot order and joined by a semicolon.
    add(div, "style", make("center"));
    add(div, "style", make("bg-color", {{"color", "#F1C40F"}}));
    add(div, "hover", make("alert", {{"text", "你好呀！"}}));
    // Each of <, &, double quote and single quote is escaped in element text.
    add(div, "body", make("p", {{"text", "a<b & \"c\" 'd'"}}));
    BrickPtr button = add(div, "body", make("button", {{"text", "点我"}}));
    add(button, "hover", make("set-color", {{"color", "#E74C3C"}}));
    add(button, "leave", make("set-color", {{"color", "#2C3E50"}}));
    add(button, "onclick", make("set-text", {{"text", "被点了！"}}));
    BrickPtr ul = add(page, "body", make("ul"));
    add(ul, "items", make("li", {{"text", "列表项"}}));
    add(ul, "items", make("li", {{"text", "列表项"}}));
    BrickPtr table = add(page, "body", make("table"));
    BrickPtr tr = add(table, "rows", make("tr"));
    add(tr, "cells", make("td", {{"text", "单元格"}}));
    add(tr, "cells", make("td", {{"text", "单元格"}}));
    // The space in the name becomes an underscore in the id, so "名字 框" gives inp_名字_框.
    add(page, "body", make("input", {{"placeholder", "请输入..."}, {"name", "名字 框"}}));
    BrickPtr select = add(page, "body", make("select"));
    add(select, "options", make("option", {{"text", "选项"}}));
    add(page, "body", make("hr"));
    add(page, "body", make("br"));
    add(page, "body", make("ul"));
    // An action brick placed in the body writes no element, only a comment with its label.
    add(page, "body", make("alert"));

    const Generated g = generate_body(page);
    EXPECT_EQ(g.body, lines({
        "  <div style=\"text-align:center;background:#F1C40F\" onmouseover=\"hover_1.call(this)\">",
        "    <p>a&lt;b &amp; &quot;c&quot; &#x27;d&#x27;</p>",
        "    <button onclick=\"onclick_4.call(this)\" onmouseover=\"hover_2.call(this)\" "
        "onmouseleave=\"leave_3.call(this)\">点我</button>",
        "  </div>",
        "  <ul>",
        "    <li>列表项</li>",
        "    <li>列表项</li>",
        "  </ul>",
        "  <table>",
        "    <tr>",
        "      <td>单元格</td>",
        "      <td>单元格</td>",
        "    </tr>",
        "  </table>",
        "  <input id=\"inp_名字_框\" placeholder=\"请输入...\">",
        "  <select>",
        "    <option>选项</option>",
        "  </select>",
        "  <hr>",
        "  <br>",
        "  <ul>",
        "",
        "  </ul>",
        "  <!-- 积木「弹窗」不属于页面结构 -->",
    }));
    // Hover and leave statements sit at a fixed four spaces, while onclick statements follow the
    // button's depth. At level 2 they get eight spaces; the level-1 buttons of the next test get
    // six.
    EXPECT_EQ(joined(g.funcs), lines({
        "  async function hover_1() {",
        "    alert(\"你好呀！\");",
        "  }",
        "  async function hover_2() {",
        "    this.style.color = \"#E74C3C\";",
        "  }",
        "  async function leave_3() {",
        "    this.style.color = \"#2C3E50\";",
        "  }",
        "  async function onclick_4() {",
        "        this.textContent = \"被点了！\";",
        "  }",
    }));
}

// Attributes come in the order onclick, style, onmouseover, onmouseleave. The second button, with
// its default slots, still gets onclick_4, whose body is only the do-nothing comment.
TEST(Elements, ButtonNumbersHoverLeaveThenClickAndAttributeOrder) {
    BrickPtr page = make("page");
    BrickPtr button = add(page, "body", make("button", {{"text", "点我"}}));
    add(button, "style", make("bold"));
    add(button, "hover", make("h1"));  // no line, still a function
    add(button, "leave", make("wait"));
    add(button, "onclick", make("wait"));
    BrickPtr later = add(page, "body", make("button", {{"text", "二"}}));

    const Generated g = generate_body(page);
    EXPECT_EQ(g.body, lines({
        "  <button onclick=\"onclick_3.call(this)\" style=\"font-weight:bold\" onmouseover=\"hover_1.call(this)\" "
        "onmouseleave=\"leave_2.call(this)\">点我</button>",
        "  <button onclick=\"onclick_4.call(this)\">二</button>",
    }));
    // Asserted first so that the indexing below cannot run past the end.
    ASSERT_EQ(g.funcs.size(), 4u);
    EXPECT_EQ(g.funcs[0], "  async function hover_1() {\n    // 什么也不做\n  }");
    EXPECT_EQ(g.funcs[2], "  async function onclick_3() {\n      await new Promise(r => setTimeout(r, 1*1000));\n  }");
    EXPECT_EQ(g.funcs[3], "  async function onclick_4() {\n      // 什么也不做\n  }");
}

TEST(Elements, GenericElementsAndEmptyContainers) {
    BrickPtr page = make("page");
    add(page, "body", make("div"));
    BrickPtr section = add(page, "body", make("section"));
    // With children the element's own text is not shown.
    BrickPtr inner = add(section, "body", make("span", {{"text", "x"}}));
    // Unlike the empty div, which closes on its own line, an empty table still writes an empty
    // line between its tags.
    add(page, "body", make("table"));
    // A blank name still gives the inp_ prefix, and the placeholder falls back to its default
    // text.
    add(page, "body", make("input", {{"name", ""}}));
    EXPECT_EQ(generate_body(page).body, lines({
        "  <div></div>",
        "  <section>",
        "    <span>x</span>",
        "  </section>",
        "  <table>",
        "",
        "  </table>",
        "  <input id=\"inp_\" placeholder=\"请输入...\">",
    }));
}

TEST(Elements, EveryBuiltInTypeOfAnotherCategoryBecomesAComment) {
    int seen = 0;
    for (const auto& [btype, def] : builtin_catalogue().blocks()) {
        if (def.cat == "结构") continue;
        const BrickPtr page = make("page");
        PageGenerator generator(*page, builtin_catalogue());
        // Level 2 gives the comment four spaces of indent, and the comment names the type's label
        // rather than its type.
        EXPECT_EQ(generator.gen_element(*make(btype), 2), "    <!-- 积木「" + def.label + "」不属于页面结构 -->");
        ++seen;
    }
    // The count proves the loop reached the expected 26 types, and it fails if the catalogue gains
    // or loses one.
    EXPECT_EQ(seen, 26);
}

TEST(Elements, TypesOutsideEveryCatalogueBecomeAComment) {
    // A brick of an extension type that has been removed again: named after
    // its type it could be any element ("script", "plaintext").
    BrickPtr page = make("page");
    BrickPtr orphan = add(page, "body", make("p", {{"text", "<留下>"}}));
    // Retyping leaves the brick's text, style child and hover child in place, and none of them is
    // written.
    orphan->btype = "old-card";
    add(orphan, "style", make("bold"));
    add(orphan, "hover", make("alert"));  // not a hover tag: no function
    PageGenerator generator(*page, builtin_catalogue());
    // Level 3 gives six spaces of indent.
    EXPECT_EQ(generator.gen_element(*orphan, 3), "      <!-- 扩展 old-card 未定义生成方式 -->");
    // The alert in its hover slot adds no function, since nothing of the unknown type's slots is
    // generated.
    EXPECT_TRUE(generator.js_funcs().empty());
}

}  // namespace
}  // namespace tovani
