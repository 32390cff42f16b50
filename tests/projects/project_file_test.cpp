/*
 * Tests the project text writer and the two readers that turn that text back into a brick tree.
 * The writer must match the JSON library's own output byte for byte. The quick reader and the
 * careful reader must agree with each other and with the writer. Malformed input must be refused
 * with a ProjectError whose Chinese message names the fault and where it is. Copied bricks (the
 * clipboard form) go through the same readers, except that any type may stand at the top. Nesting
 * limits and brick marks (folded, note, switched off) are covered as well.
 */
#include "editor/projects/project_file.h"
#include "editor/projects/demo_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/catalogue.h"
#include "tests/support/mixed_page.h"
#include "tests/support/tree_picture.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/json_nodes.h"
#include "editor/projects/project_reader.h"
#include "tests/projects/read_helpers.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::quick_read_project_text;
using testing::quick_read_brick_text;
using testing::parse_project_text;
using testing::parse_brick_text;
using testing::project_text;
using testing::build_demo_tree;
using testing::TestBrick;

using nlohmann::ordered_json;
using testing::json_node;
using testing::broken_links;
using testing::picture;

// The exact saved form of a new page holding one paragraph, indented by two spaces and with no
// trailing newline.
const char* const kPageWithParagraph = R"({
  "btype": "page",
  "props": {
    "bgcolor": "#ffffff",
    "bgimage": ""
  },
  "slots": {
    "body": [
      {
        "btype": "p",
        "props": {
          "text": "这是一段文字"
        },
        "slots": {
          "style": [],
          "hover": [],
          "leave": []
        }
      }
    ],
    "onload": [],
    "animations": [],
    "functions": []
  }
})";

// Builds in code the tree that kPageWithParagraph describes, so the writer and the reader can each
// be checked against the other's form.
TestBrick page_with_paragraph() {
    TestBrick root = testing::make("page");
    testing::add(root, "body", testing::make("p"));
    return root;
}

// Writes the tree, reads it back and writes it again. The new root must have no parent and no slot
// name, every link must hold, and the second text must equal the first byte for byte.
void expect_round_trip(const Brick& root) {
    const std::string text = project_text(root);
    TestBrick again = parse_project_text(builtin_catalogue(), text);
    EXPECT_EQ(picture(*again), picture(root));
    EXPECT_EQ(broken_links(*again), "");
    EXPECT_FALSE(again->parent);
    EXPECT_EQ(testing::scratch().parent_slot_name(*again), "");
    EXPECT_EQ(project_text(*again), text);
}

// Twenty-five lines means 24 newlines, because the text has no final newline.
TEST(ProjectText, NewPageWithOneParagraphIsTheTwentyFiveLines) {
    const std::string text = project_text(*page_with_paragraph());
    EXPECT_EQ(text, kPageWithParagraph);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
}

TEST(ProjectText, BrickWithoutPropsOrSlotsIsWrittenWithEmptyBraces) {
    // Even with nothing in them, props and slots are written as empty objects rather than left
    // out.
    EXPECT_EQ(project_text(*testing::make("br")), "{\n  \"btype\": \"br\",\n  \"props\": {},\n  \"slots\": {}\n}");
}

TEST(ProjectText, EscapesOnlyQuotesBackslashesAndControls) {
    TestBrick alert = testing::make("alert");
    testing::set_prop(alert, "text", "a\"b\\c/\b\f\n\r\t\x01\x1f\x7f中😀");
    const std::string text = project_text(*alert);
    EXPECT_NE(text.find(R"("text": "a\"b\\c/\b\f\n\r\t\u0001\u001f)" "\x7f" "中😀\""), std::string::npos) << text;
    // The alert is put under a page so the round trip goes through the project reader, which needs
    // a page at the top.
    expect_round_trip(*[&] {
        TestBrick root = testing::make("page");
        testing::add(root, "onload", alert);
        return root;
    }());
}

// The text is written straight from the bricks; it must stay exactly what the
// JSON library writes for the same node.
TEST(ProjectText, WriterMatchesTheJsonLibrary) {
    // One brick of every catalogue type except page, plus a paragraph with awkward text, an
    // undeclared property and an empty undeclared slot, covers every path in the writer.
    TestBrick root = build_demo_tree(builtin_catalogue());
    for (const auto& [btype, def] : builtin_catalogue().blocks())
        if (btype != "page") testing::add(root, "body", testing::make(btype));
    TestBrick odd = testing::make("p");
    testing::set_prop(odd, "text", "q\"b\\s/ \b\f\n\r\t \x01\x1f\x7f 中文 😀 </script>");
    testing::set_prop(odd, "extra", "");
    testing::set_children(odd, "kept", {});
    testing::add(root, "body", odd);
    // dump(2, ' ', false) means two-space indent and ensure_ascii off, so non-ASCII text stays
    // raw, as the writer leaves it.
    EXPECT_EQ(project_text(*root), json_node(*root).dump(2, ' ', false));
}

// A lone 0xff byte is not UTF-8, so writing must throw instead of producing a broken file.
TEST(ProjectText, InvalidUtf8ValueIsRefusedNotWritten) {
    TestBrick root = testing::make("page");
    testing::set_prop(root, "bgimage", "\xff");
    EXPECT_THROW(project_text(*root), TovaniError);
}

TEST(ProjectRead, TheTwentyFiveLinesGiveTheTree) {
    TestBrick root = parse_project_text(builtin_catalogue(), kPageWithParagraph);
    EXPECT_EQ(picture(*root), picture(*page_with_paragraph()));
    EXPECT_EQ(broken_links(*root), "");
}

// Every newline is replaced by CRLF in one copy and by a lone CR in the other; both must parse to
// the same tree as the LF original.
TEST(ProjectRead, AnyLineSeparatorIsAccepted) {
    std::string crlf, cr;
    for (char c : std::string(kPageWithParagraph)) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    EXPECT_EQ(picture(*parse_project_text(builtin_catalogue(), crlf)), picture(*page_with_paragraph()));
    EXPECT_EQ(picture(*parse_project_text(builtin_catalogue(), cr)), picture(*page_with_paragraph()));
}

// Every built-in type with awkward values and a child in each of its slots.
TEST(ProjectRead, EveryBlockTypeRoundTrips) {
    TestBrick root = testing::make("page");
    for (const auto& [btype, def] : builtin_catalogue().blocks()) {
        if (btype == "page") continue;
        TestBrick brick = testing::make(btype);
        // Every property gets its own name plus a tab, quote, brackets, backslash, ideographic
        // space and emoji, so values differ and all need careful escaping.
        for (auto& [key, value] : testing::scratch().edit(brick).props.edit()) value = key + " 值\t\"[{\\ \u3000😀";
        // A br in every slot makes sure each slot is written and read, not only the declared
        // properties.
        for (const std::string& name : brick->slots.keys()) testing::add(brick, name, testing::make("br"));
        testing::add(root, "body", brick);
    }
    expect_round_trip(*root);
}

// A large page as a beginner builds it, every type in its usual place: the
// quick reader and the writer agree with each other and with the JSON library.
TEST(ProjectRead, ALargeMixedPageRoundTrips) {
    // The mixed page has 2000 bricks. Comparing with the JSON library's dump, and rewriting what
    // was read, checks writer and reader at scale.
    const TestBrick page = trees::mixed_page(2000);
    const std::string text = project_text(*page);
    EXPECT_EQ(text, json_node(*page).dump(2, ' ', false));
    EXPECT_EQ(project_text(*parse_project_text(builtin_catalogue(), text)), text);
}

// Unknown slots keep their file order after the catalogue's declared slots, and an unknown
// property is kept on the brick.
TEST(ProjectRead, ExtraSlotsAndPropsSurviveInTheirPlaces) {
    const char* text = R"({"btype": "page", "slots": {
        "extra": [{"btype": "br"}],
        "body": [{"btype": "div", "props": {"x-note": "笔记"}, "slots": {"later": [], "body": [{"btype": "hr"}]}, "ignored": 1}],
        "more": []},
      "comment": "members other than the three are ignored"})";
    TestBrick root = parse_project_text(builtin_catalogue(), text);
    // Declared slots come first in declaration order, even when missing from the file, then
    // undeclared ones in file order: extra, then more.
    EXPECT_EQ(root->slots.keys(), (std::vector<std::string>{"body", "onload", "animations", "functions", "extra", "more"}));
    const Brick& div = testing::at(root->slots.at("body").at(0));
    // The div's undeclared slot later follows its four declared slots.
    EXPECT_EQ(div.slots.keys(), (std::vector<std::string>{"body", "style", "hover", "leave", "later"}));
    EXPECT_EQ(div.props.keys(), (std::vector<std::string>{"x-note"}));
    // A child in an undeclared slot still records that slot as its parent slot.
    EXPECT_EQ(testing::scratch().parent_slot_name(testing::at(root->slots.at("extra").at(0))), "extra");
    EXPECT_EQ(broken_links(*root), "");
    expect_round_trip(*root);
}

// A node with only a btype gets exactly what the catalogue builds for that type, default
// properties and empty slots included.
TEST(ProjectRead, NodeWithoutPropsAndSlotsGetsTheCatalogueBrick) {
    TestBrick root = parse_project_text(builtin_catalogue(), R"({"btype": "page", "slots": {"body": [{"btype": "div"}, {"btype": "input"}]}})");
    EXPECT_EQ(picture(testing::at(root->slots.at("body")[0])), picture(*testing::make("div")));
    EXPECT_EQ(picture(testing::at(root->slots.at("body")[1])), picture(*testing::make("input")));
    EXPECT_EQ(root->props.keys(), (std::vector<std::string>{"bgcolor", "bgimage"}));
}

// The file's own properties keep their file order (x, max); declared properties missing from the
// file then follow with their defaults in declaration order (var, min).
TEST(ProjectRead, MissingDeclaredPropsFollowTheFilesOwnInDeclarationOrder) {
    TestBrick root = parse_project_text(builtin_catalogue(), 
        R"({"btype": "page", "slots": {"onload": [{"btype": "random", "props": {"x": "own", "max": "9"}}]}})");
    const Brick& random = testing::at(root->slots.at("onload")[0]);
    EXPECT_EQ(picture(random), "random{x=own;max=9;var=分数;min=1;}");
}

// A number or boolean value is kept as its JSON text, with 2^64-1 exact, and is written back as a
// quoted string.
TEST(ProjectRead, NumbersAndBooleansBecomeTheirJsonText) {
    TestBrick root = parse_project_text(builtin_catalogue(), 
        R"({"btype": "page", "props": {"bgcolor": 12, "bgimage": -1.5, "a": true, "b": false, "c": 18446744073709551615}})");
    // Only the part before the body slot is compared, so the slot listing does not matter here.
    EXPECT_EQ(picture(*root).substr(0, picture(*root).find("body")),
              "page{bgcolor=12;bgimage=-1.5;a=true;b=false;c=18446744073709551615;");
    EXPECT_NE(project_text(*root).find(R"("bgcolor": "12")"), std::string::npos);
}

// With bgcolor given twice, the second value wins, with no error.
TEST(ProjectRead, DuplicateMemberTakesTheLastValue) {
    TestBrick root = parse_project_text(builtin_catalogue(), R"({"btype": "page", "props": {"bgcolor": "#000000", "bgcolor": "#111111"}})");
    EXPECT_EQ(*root->prop("bgcolor"), "#111111");
}

// One malformed input together with the part of the message it must produce.
struct Refusal {
    // Shown by SCOPED_TRACE, and matched to skip the one case that is valid for a copied brick.
    const char* name;
    std::string text;
    std::string message;  // a part of the message the user sees
};

std::string nested_divs(int bricks);

// Every case must throw ProjectError from the project reader, and all but one also from the brick
// reader, with the expected text inside the message.
TEST(ProjectRead, RefusesWithAClearMessage) {
    const std::vector<Refusal> cases = {
        {"byte order mark", std::string("\xEF\xBB\xBF") + kPageWithParagraph, "字节顺序标记"},
        {"not utf-8", std::string(R"({"btype": "page", "props": {"bgimage": ")") + "\xC3\x28" + "\"}}", "不是 UTF-8"},
        {"latin-1 file", "{\"btype\": \"page\", \"props\": {\"bgimage\": \"caf\xE9\"}}", "不是 UTF-8"},
        {"empty", "", "文件是空的"},
        {"blank", " \r\n\t", "文件是空的"},
        {"not json", "{\"btype\": \"page\",\n  oops}", "不是有效的 JSON（第 2 行第 3 个字符附近有错）"},
        {"trailing text", R"({"btype": "page"} x)", "不是有效的 JSON"},
        {"comment", "// note\n{\"btype\": \"page\"}", "不是有效的 JSON"},
        {"number too large", R"({"btype": "page", "props": {"bgcolor": 1e999}})", "不是有效的 JSON"},
        {"lone surrogate escape", R"({"btype": "page", "props": {"bgcolor": "\ud800"}})", "不是有效的 JSON"},
        {"unknown root type", R"({"btype": "rocket"})", "未知的积木类型：rocket"},
        {"unknown nested type", R"({"btype": "page", "slots": {"body": [{"btype": "p"}, {"btype": "x-gadget"}]}})",
         "未知的积木类型：x-gadget"},
        {"root not an object", R"(["page"])", "积木节点不是 JSON 对象（最外层的积木）"},
        {"child not an object", R"({"btype": "page", "slots": {"body": ["p"]}})",
         "积木节点不是 JSON 对象（在「我的页面」（page）的槽 body 里）"},
        {"child null", R"({"btype": "page", "slots": {"body": [null]}})", "积木节点不是 JSON 对象"},
        {"btype missing", R"({"btype": "page", "slots": {"body": [{"props": {}}]}})", "积木节点缺少 btype"},
        {"btype not text", R"({"btype": 7})", "btype 不是文字"},
        {"props not an object", R"({"btype": "page", "props": ["bgcolor"]})", "「我的页面」（page）的 props 不是 JSON 对象"},
        {"props null", R"({"btype": "page", "props": null})", "props 不是 JSON 对象"},
        {"value null", R"({"btype": "page", "props": {"bgcolor": null}})", "的属性 bgcolor 的值不是文字"},
        {"value object", R"({"btype": "page", "props": {"bgcolor": {"r": 1}}})", "的属性 bgcolor 的值不是文字"},
        {"value array", R"({"btype": "page", "props": {"bgcolor": ["#fff"]}})", "的属性 bgcolor 的值不是文字"},
        {"slots not an object", R"({"btype": "page", "slots": [[]]})", "的 slots 不是 JSON 对象"},
        {"slot not an array", R"({"btype": "page", "slots": {"body": {"btype": "p"}}})", "的槽 body 不是积木列表"},
        {"slot of text", R"({"btype": "page", "slots": {"body": "p"}})", "的槽 body 不是积木列表"},
        {"root not a page", R"({"btype": "div"})", "最外层的积木必须是「我的页面」（page），这个文件里是「方框」（div）"},
    };
    // ADD_FAILURE runs only when parsing returns instead of throwing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse_project_text(builtin_catalogue(), c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A copied brick is read with the same refusals, except that any type may stand at the top.
        if (std::string(c.name) == "root not a page") continue;
        try {
            parse_brick_text(builtin_catalogue(), c.text);
            ADD_FAILURE() << "accepted as a brick";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BrickText, ASubtreeReadsBackByteForByte) {
    TestBrick button = testing::make("button");
    testing::set_prop(button, "text", "点我 \"引号\"");
    testing::add(button, "onclick", testing::make("alert"));
    testing::add(button, "style", testing::make("bold"));
    const std::string text = project_text(*button);
    TestBrick again = parse_brick_text(builtin_catalogue(), text);
    EXPECT_EQ(project_text(*again), text);
    EXPECT_FALSE(again->parent);
    EXPECT_EQ(broken_links(*again), "");
    // Nesting counts from the copied brick.
    const std::string deep = nested_divs(MAX_BRICK_DEPTH + 1);
    const std::string inner = deep.substr(deep.find("[") + 1, deep.rfind("]") - deep.find("[") - 1);
    // The inner chain is at the limit and is accepted.
    EXPECT_EQ(testing::scratch().subtree_size(parse_brick_text(builtin_catalogue(), inner)), static_cast<std::size_t>(MAX_BRICK_DEPTH));
    try {
        // Wrapping that chain in one more div makes MAX_BRICK_DEPTH + 1 levels, so the brick
        // reader refuses it.
        parse_brick_text(builtin_catalogue(), R"({"btype": "div", "slots": {"body": [)" + inner + "]}}");
        ADD_FAILURE() << "accepted";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("超过了 200 层"), std::string::npos) << e.what();
    }
}

// Returns a page whose body holds bricks - 2 nested divs ending in a br, so the chain is `bricks`
// levels deep. nested_divs(5) gives page, three divs and a br.
std::string nested_divs(int bricks) {
    std::string open, close;
    for (int i = 2; i < bricks; ++i) {  // page, the divs, then a br: `bricks` levels
        open += R"({"btype": "div", "slots": {"body": [)";
        close += "]}}";
    }
    return R"({"btype": "page", "slots": {"body": [)" + open + R"({"btype": "br"})" + close + "]}}";
}

TEST(ProjectRead, NestingIsLimitedWithoutCrashing) {
    // Exactly at the limit, the whole chain is read and counted.
    TestBrick deepest_allowed = parse_project_text(builtin_catalogue(), nested_divs(MAX_BRICK_DEPTH));
    EXPECT_EQ(testing::scratch().subtree_size(deepest_allowed.id), static_cast<std::size_t>(MAX_BRICK_DEPTH));

    // Each text is deeper than the limit, most of them far beyond it, and some are bare arrays,
    // objects or unclosed brackets that are not bricks at all. Every one must give the depth
    // message, not a crash or a general JSON error.
    const std::vector<std::string> too_deep = {
        nested_divs(MAX_BRICK_DEPTH + 1),
        nested_divs(5000),
        std::string(100000, '['),
        std::string(100000, '[') + std::string(100000, ']'),
        [] {
            std::string s;
            // 100000 nested objects, so depth also counts plain object members and not only
            // bricks.
            for (int i = 0; i < 100000; ++i) s += R"({"a":)";
            return s + "1" + std::string(100000, '}');
        }(),
    };
    for (const auto& text : too_deep) {
        try {
            parse_project_text(builtin_catalogue(), text);
            ADD_FAILURE() << "accepted " << text.size() << " bytes";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find("超过了 200 层"), std::string::npos) << e.what();
        }
    }
}

TEST(ProjectRead, BracketsInsideTextDoNotCountAsNesting) {
    TestBrick root = testing::make("page");
    // 100000 '[' and '{' inside a string, with an escaped quote between them. The depth count must
    // skip string contents and must not take \" as the end of the string.
    testing::set_prop(root, "bgimage", std::string(100000, '[') + "\\\"" + std::string(100000, '{'));
    expect_round_trip(*root);
}

// A copied brick goes through the quick reader like a file, and a faulty one
// gets the careful reader's words.
TEST(ProjectRead, CopiedBricksReadLikeFiles) {
    TestBrick button = testing::make("button");
    testing::add(button, "onclick", testing::make("alert"));
    const std::string text = project_text(*button);
    // The quick readers return null for text they do not take, so the careful reader can handle
    // it.
    ASSERT_NE(quick_read_brick_text(builtin_catalogue(), text), nullptr);
    // The project quick reader declines, because the top brick is a button, not a page.
    EXPECT_EQ(quick_read_project_text(builtin_catalogue(), text), nullptr) << "a file needs a page at the top";
    const TestBrick copy = parse_brick_text(builtin_catalogue(), text);
    EXPECT_EQ(picture(*copy), picture(*button));
    EXPECT_FALSE(copy->parent);
    EXPECT_EQ(broken_links(*copy), "");
    try {
        parse_brick_text(builtin_catalogue(), R"({"btype": "marquee"})");
        ADD_FAILURE() << "accepted";
    } catch (const ProjectError& e) {
        // The whole message must match, not just a part: a faulty copied brick gets the careful
        // reader's exact words.
        EXPECT_STREQ(e.what(), "未知的积木类型：marquee");
    }
}

TEST(ProjectRead, ExtensionTypesReadWhileRegisteredAndRefusedAfterwards) {
    // A catalogue of its own, so adding and removing the extension type does not touch the shared
    // built-in one.
    Catalogue catalogue;
    catalogue.add_type("x-star", {EXTENSION_CAT, "星星", {{"points", "角", "number"}}, {}}, {{"points", "5"}}, nullptr);
    TestBrick root = testing::make(catalogue, "page");
    testing::add(root, "body", testing::make(catalogue, "x-star"));
    const std::string text = project_text(*root);
    EXPECT_EQ(project_text(*parse_project_text(catalogue, text)), text);
    // Reading depends on the catalogue at read time, so once the type is removed, the same text is
    // refused.
    catalogue.remove_type("x-star");
    try {
        parse_project_text(catalogue, text);
        ADD_FAILURE() << "accepted";
    } catch (const ProjectError& e) {
        EXPECT_STREQ(e.what(), "未知的积木类型：x-star");
    }
}

}  // namespace
}  // namespace tovani

namespace tovani {
namespace {

// Every brick's marks, depth first: "type:marks" for each marked one.
std::string marks_picture(const Brick& b) {
    // Visits slots in stored order and children in slot order. An unmarked brick adds nothing, so
    // an unmarked tree gives the empty string.
    std::string out;
    const std::string* note = testing::scratch().comment(b);
    if (b.collapsed || b.disabled || note)
        out += b.btype + ":" + (b.collapsed ? "folded," : "") + (b.disabled ? "off," : "") +
               (note ? "note=" + *note : "") + " ";
    for (const auto& [name, children] : b.slots)
        for (BrickId child : children) out += marks_picture(testing::at(child));
    return out;
}

// A page with a folded card, notes (one with characters to escape) and a
// switched-off block, inside and outside the folded one.
TestBrick page_with_marks() {
    // div is folded and noted, and its child p is switched off; alert, under the button, is both
    // noted and switched off. This covers marks inside and outside a folded brick.
    TestBrick root = testing::make("page");
    TestBrick div = testing::add(root, "body", testing::make("div"));
    TestBrick p = testing::add(div, "body", testing::make("p"));
    TestBrick button = testing::add(root, "body", testing::make("button"));
    TestBrick alert = testing::add(button, "onclick", testing::make("alert"));
    // Marks are set through the builder, not on the bricks themselves.
    auto builder = testing::scratch_builder();
    builder.set_collapsed(div, true);
    builder.set_comment(div, "第一部分：\"标题\"\n和段落");
    builder.set_disabled(p, true);
    builder.set_comment(alert, "先别弹");
    builder.set_disabled(alert, true);
    return root;
}

TEST(ProjectMarks, FoldsNotesAndSwitchedOffBlocksFollowTheNodeAndReadBackExactly) {
    TestBrick root = page_with_marks();
    const std::string text = project_text(*root);
    // Marks must be written as the JSON library would write them for the same node.
    EXPECT_EQ(text, json_node(*root).dump(2, ' ', false));
    // After the node's own members, in this order.
    EXPECT_NE(text.find("\"leave\": []\n        },\n        \"collapsed\": true,\n        \"comment\": "
                        "\"第一部分：\\\"标题\\\"\\n和段落\"\n      }"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"slots\": {},\n              \"comment\": \"先别弹\",\n              \"disabled\": true\n"),
              std::string::npos)
        << text;
    // The picture of the original is the reference that both readers' results must equal.
    const std::string expected = marks_picture(*root);
    EXPECT_EQ(expected, "div:folded,note=第一部分：\"标题\"\n和段落 p:off, alert:off,note=先别弹 ");

    // Both readers, and a copied brick (the clipboard's form), give it back byte for byte.
    const TestBrick quick = quick_read_project_text(builtin_catalogue(), text);
    // The quick reader must take the editor's own output itself, not leave it to the careful
    // reader.
    ASSERT_TRUE(quick) << "the quick reader takes the editor's own form";
    const TestBrick careful = testing::careful_read_project_text(builtin_catalogue(), text);
    for (const TestBrick& again : {quick, careful}) {
        EXPECT_EQ(marks_picture(*again), expected);
        EXPECT_EQ(project_text(*again), text);
    }
    // The button, second in the page body, is written and read alone as a copied brick, and its
    // marks must survive too.
    const std::string button_text = project_text(testing::at(root->slot("body")->at(1)));
    EXPECT_EQ(project_text(*parse_brick_text(builtin_catalogue(), button_text)), button_text);
}

TEST(ProjectMarks, MarksThatAreNotSetAreNotWritten) {
    // Written out as not set, they read as a file without them.
    const std::string with_unset = R"({"btype": "page", "collapsed": false, "comment": "", "disabled": false})";
    for (const TestBrick& read : {quick_read_project_text(builtin_catalogue(), with_unset),
                                  testing::careful_read_project_text(builtin_catalogue(), with_unset)}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(marks_picture(*read), "");
        EXPECT_EQ(project_text(*read), project_text(*testing::make("page")));
    }
}

TEST(ProjectMarks, MarksOfTheWrongKindAreRefusedWithAClearMessage) {
    const std::vector<Refusal> cases = {
        {"collapsed text", R"({"btype": "page", "slots": {"body": [{"btype": "div", "collapsed": "yes"}]}})",
         "积木「方框」（div）的 collapsed 不是 true 或 false"},
        {"disabled number", R"({"btype": "page", "disabled": 1})", "积木「我的页面」（page）的 disabled 不是 true 或 false"},
        {"disabled null", R"({"btype": "page", "disabled": null})", "的 disabled 不是 true 或 false"},
        {"comment number", R"({"btype": "page", "comment": 7})", "积木「我的页面」（page）的 comment 不是文字"},
        {"comment object", R"({"btype": "page", "comment": {"text": "x"}})", "的 comment 不是文字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A mark of the wrong JSON kind makes the quick reader return null, and the careful reader
        // then supplies the message.
        EXPECT_FALSE(quick_read_project_text(builtin_catalogue(), c.text)) << "left to the careful reader";
        try {
            parse_project_text(builtin_catalogue(), c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tovani
