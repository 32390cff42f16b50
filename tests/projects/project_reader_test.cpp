// The quick reader against the JSON library's reading of the same text: it
// must build the very same tree, or decline and leave the text to the
// careful reader, and never accept what the careful reader refuses.

#include "editor/projects/project_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/core/catalogue.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/text_file.h"
#include "tests/support/tree_picture.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/mixed_page.h"
#include "tests/support/json_nodes.h"
#include "editor/projects/careful_reader.h"
#include "tests/projects/read_helpers.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::quick_read_project_text;
using testing::quick_read_project_file;
using testing::careful_read_project_text;
using testing::parse_project_text;
using testing::read_project_file;
using testing::project_text;
using testing::write_project_file;
using testing::build_demo_tree;
using testing::TestBrick;

using testing::json_node;
using testing::broken_links;
using testing::picture;

// The tree as the careful reader gives it.
TestBrick careful_tree(const std::string& text) { return careful_read_project_text(builtin_catalogue(), text); }

// Passes only when the quick reader built a tree that matches the careful reader's tree of the
// same text in picture, in saved text and in links; ASSERT_NE returns from this function on a null
// tree, so the later checks run only on an accepted read.
void expect_same_tree(const TestBrick& quick, const std::string& text) {
    ASSERT_NE(quick, nullptr) << "declined";
    const TestBrick careful = careful_tree(text);
    EXPECT_EQ(picture(*quick), picture(*careful));
    EXPECT_EQ(project_text(*quick), project_text(*careful));
    EXPECT_EQ(broken_links(*quick), "");
    // The returned top brick must stand on its own: no parent, and no slot name under which the
    // scratch storage holds it.
    EXPECT_FALSE(quick->parent);
    EXPECT_EQ(testing::scratch().parent_slot_name(*quick), "");
}

// A page whose body holds `node`.
std::string page_with(const std::string& node) { return R"({"btype": "page", "slots": {"body": [)" + node + "]}}"; }

// Every catalogue type but the page, with every property and slot filled, is written two ways and
// paired with hand-made texts that stress JSON corners; each must come back from the quick reader
// as the careful reader builds it.
TEST(QuickReader, BuildsTheSameTreeAsTheJsonLibrary) {
    TestBrick every = build_demo_tree(builtin_catalogue());
    for (const auto& [btype, def] : builtin_catalogue().blocks()) {
        if (btype == "page") continue;
        TestBrick brick = testing::make(btype);
        // Each value starts with its own key, then mixes a CJK character, a tab, a quote,
        // brackets, a backslash, an ideographic space, an emoji, a control byte and a slash, so
        // the writer must escape several of them and the reader must undo each escape.
        for (auto& [key, value] : testing::scratch().edit(brick).props.edit()) value = key + " 值\t\"[{\\ \u3000😀\x01/";
        // One br child per declared slot puts every slot key of every type into the text.
        for (const std::string& name : brick->slots.keys()) testing::add(brick, name, testing::make("br"));
        testing::add(every, "body", brick);
    }
    // Besides the editor's layout and a one-line dump, the cases cover repeated keys, where the
    // quick reader must keep the member the careful one keeps, integers just inside and past
    // 64-bit range, values past double precision, and escapes inside member names and the type
    // name itself.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"the editor's own text", project_text(*every)},
        {"one line, no blanks", json_node(*every).dump()},
        {"blanks of every kind", "\r\n\t {\t\"btype\"\r:\n\"page\" , \"props\" :{ } ,\"slots\":{\"body\" :[ ] } }\n\t "},
        {"members in another order, others ignored",
         page_with(R"({"btype": "p", "slots": {"style": [{"btype": "bold"}]}, "x": [1, -2.5e3, true, false, null, {"a": {}}, []],
                       "props": {"text": "t"}, "y": {"k": "\u00e9"}})")},
        {"missing props and slots", page_with(R"({"btype": "random", "props": {"x": "own", "max": "9"}}, {"btype": "div"})")},
        {"empty props and slots", page_with(R"({"btype": "div", "props": {}, "slots": {}})")},
        {"undeclared and repeated slots",
         page_with(R"({"btype": "div", "slots": {"later": [{"btype": "hr"}], "body": [{"btype": "br"}], "later": [],
                                                  "body": [{"btype": "hr"}, {"btype": "br"}], "style": []}})")},
        {"repeated property", page_with(R"({"btype": "p", "props": {"text": "a", "x": "1", "text": "b"}})")},
        {"numbers and booleans",
         R"({"btype": "page", "props": {"bgcolor": 12, "bgimage": -1.5, "a": true, "b": false, "c": 18446744073709551615,
             "d": 18446744073709551616, "e": -9223372036854775808, "f": -9223372036854775809, "g": 1e15, "h": 1E+2,
             "i": -0, "j": -0.0, "k": 0.1, "l": 1e-7, "m": 123456789012345678901234567890, "n": 1.7976931348623157e308,
             "o": 5e-324, "p": 0.30000000000000004, "q": 100000000000000000000.0, "r": 2.5e-5, "s": 1e16}})"},
        {"escapes in names and values",
         R"({"bty\u0070e": "page", "pr\u006fps": {"bg\u0063olor": "\u0000\u001f\u00e9\u4e2d\ud83d\ude00\/\b\f\n\r\t\"\\"},
             "slots": {"b\u006fdy": [{"btype": "\u0070"}]}})"},
        {"brackets and quotes inside texts", page_with(R"({"btype": "p", "props": {"text": "[[{{\"}}]] \\\" ,:"}})")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        expect_same_tree(quick_read_project_text(builtin_catalogue(), text), text);
    }
}

// Wraps inner in levels pairs of brackets: nested(3, "1") gives [[[1]]], and nested(2, "") gives
// [[]], two levels deep.
std::string nested(int levels, const std::string& inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "[";
    text += inner;
    for (int i = 0; i < levels; ++i) text += "]";
    return text;
}

// Each text is either malformed (bad UTF-8, broken syntax, a number out of double range, too deep)
// or sound JSON that breaks a project rule (a null or array property, non-object slots, an unknown
// type, a root that is not a page); both readers must refuse it.
TEST(QuickReader, DeclinesEveryTextTheCarefulReaderRefuses) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"byte order mark", "\xEF\xBB\xBF{\"btype\": \"page\"}"},
        {"overlong encoding", "{\"btype\": \"page\", \"props\": {\"x\": \"\xC0\x80\"}}"},
        {"encoded surrogate", "{\"btype\": \"page\", \"props\": {\"x\": \"\xED\xA0\x80\"}}"},
        {"beyond U+10FFFF", "{\"btype\": \"page\", \"props\": {\"x\": \"\xF4\x90\x80\x80\"}}"},
        {"stray continuation byte", "{\"btype\": \"page\", \"props\": {\"x\": \"\x80\"}}"},
        {"cut character at the end", "{\"btype\": \"page\"}\xE4\xB8"},
        {"empty", ""},
        {"blank", " \n"},
        {"trailing comma", R"({"btype": "page", "props": {"bgcolor": "#fff",}})"},
        {"trailing comma in a slot", page_with(R"({"btype": "br"},)")},
        {"missing colon", R"({"btype" "page"})"},
        {"unclosed root", R"({"btype": "page")"},
        {"unclosed string", R"({"btype": "page)"},
        {"raw control character", "{\"btype\": \"page\", \"props\": {\"x\": \"a\tb\"}}"},
        {"bad escape", R"({"btype": "page", "props": {"x": "\x41"}})"},
        {"short unicode escape", R"({"btype": "page", "props": {"x": "\u12"}})"},
        {"lone high surrogate", R"({"btype": "page", "props": {"x": "\ud800x"}})"},
        {"lone low surrogate", R"({"btype": "page", "props": {"x": "\udc00"}})"},
        {"leading zero", R"({"btype": "page", "props": {"x": 01}})"},
        {"bare point", R"({"btype": "page", "props": {"x": 1.}})"},
        {"no integer part", R"({"btype": "page", "props": {"x": .5}})"},
        {"plus sign", R"({"btype": "page", "props": {"x": +1}})"},
        {"lone minus", R"({"btype": "page", "props": {"x": -}})"},
        {"empty exponent", R"({"btype": "page", "props": {"x": 1e+}})"},
        {"number out of range", R"({"btype": "page", "props": {"x": -1e400}})"},
        {"out of range in an ignored member", R"({"btype": "page", "note": [1e999]})"},
        {"misspelt word", R"({"btype": "page", "props": {"x": tru}})"},
        {"capital word", R"({"btype": "page", "note": True})"},
        {"comment", "{\"btype\": \"page\" /* x */}"},
        {"single quotes", "{'btype': 'page'}"},
        {"null value", R"({"btype": "page", "props": {"x": null}})"},
        {"array value", R"({"btype": "page", "props": {"x": []}})"},
        {"props not an object", R"({"btype": "page", "props": "x"})"},
        {"slots not an object", R"({"btype": "page", "slots": []})"},
        {"slot not a list", R"({"btype": "page", "slots": {"body": {}}})"},
        {"node not an object", page_with("[]")},
        {"btype missing", page_with("{}")},
        {"btype not text", R"({"btype": ["page"]})"},
        {"unknown type", page_with(R"({"btype": "rocket"})")},
        {"root not a page", R"({"btype": "div"})"},
        {"second value", R"({"btype": "page"} {})"},
        {"too deep in an ignored member", R"({"btype": "page", "note": )" + nested(MAX_JSON_DEPTH, "1") + "}"},
        {"too deep brackets", std::string(100000, '[')},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The quick reader refuses by returning null, the careful path by throwing ProjectError;
        // each case checks both.
        EXPECT_EQ(quick_read_project_text(builtin_catalogue(), text), nullptr);
        EXPECT_THROW(parse_project_text(builtin_catalogue(), text), ProjectError);
    }
}

// Texts the quick reader leaves alone although they are sound: the careful
// reader still reads them.
TEST(QuickReader, LeavesRareFormsToTheCarefulReader) {
    // These texts are valid but put the type after other members, repeat a member, or hold bytes
    // after a NUL; the quick reader returns null for each, and parse_project_text must still read
    // them into the careful reader's tree.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"type named last", R"({"props": {"bgcolor": "#000000"}, "btype": "page"})"},
        {"type repeated", R"({"btype": "div", "btype": "page"})"},
        {"props repeated", R"({"btype": "page", "props": {"bgcolor": null}, "props": {"bgcolor": "#000000"}})"},
        {"slots repeated", R"({"btype": "page", "slots": {"body": [{"btype": "rocket"}]}, "slots": {}})"},
        {"nothing after a NUL", std::string(R"({"btype": "page"})") + '\0' + "anything"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(quick_read_project_text(builtin_catalogue(), text), nullptr);
        // No throw is allowed even for the repeated slots whose first value names the unknown type
        // rocket, so the careful reader must use the later, empty slots member.
        const TestBrick read = parse_project_text(builtin_catalogue(), text);
        EXPECT_EQ(picture(*read), picture(*careful_tree(text)));
    }
}

TEST(QuickReader, NestingUpToTheLimit) {
    std::string open, close;
    // The loop runs MAX_BRICK_DEPTH - 2 times; with the page around it and the br inside, the
    // deepest brick sits at MAX_BRICK_DEPTH: were the limit 5, page, div, div, div, br makes five
    // bricks.
    for (int i = 2; i < MAX_BRICK_DEPTH; ++i) {
        open += R"({"btype": "div", "slots": {"body": [)";
        close += "]}}";
    }
    const std::string deepest = page_with(open + R"({"btype": "br"})" + close);
    expect_same_tree(quick_read_project_text(builtin_catalogue(), deepest), deepest);
    // Swapping the br for a div holding a br adds one brick beyond the limit, which the quick
    // reader must decline.
    const std::string deeper = page_with(open + R"({"btype": "div", "slots": {"body": [{"btype": "br"}]}})" + close);
    EXPECT_EQ(quick_read_project_text(builtin_catalogue(), deeper), nullptr);
    // The deepest JSON the careful reader takes, in a member nobody reads.
    const std::string note = R"({"btype": "page", "note": )" + nested(MAX_JSON_DEPTH - 1, "") + "}";
    expect_same_tree(quick_read_project_text(builtin_catalogue(), note), note);
}

// Small random edits of sound texts: whatever the quick reader accepts, the
// careful reader accepts too, as the same tree.
TEST(QuickReader, RandomEditsNeverSplitTheTwoReaders) {
    // A small tree whose property needs escapes and whose button holds an alert in its onclick
    // slot; its editor layout and its compact dump are the two starting texts.
    TestBrick root = testing::make("page");
    testing::set_prop(root, "bgimage", "中😀\"\\\n\x01");
    TestBrick button = testing::make("button");
    testing::add(button, "onclick", testing::make("alert"));
    testing::add(root, "body", button);
    testing::add(root, "body", testing::make("br"));
    const std::string texts[] = {project_text(*root), json_node(*root).dump()};
    // Bytes likely to make or break JSON: punctuation, escape and number characters, letters of
    // true, false and null, and UTF-8 lead and continuation bytes; sizeof bytes - 1 leaves out the
    // closing NUL.
    const char bytes[] = "{}[],:\" \n\\ut0-1e.E+fnabxyz\x80\xC3\xE4\xF0\xBF";
    // A fixed seed makes every run apply the same edits, so a failure repeats.
    std::mt19937 random(7);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = texts[i % 2];
        // One to three edits per text, each erasing one to four bytes, inserting one byte or
        // overwriting one; an overwrite at the end position changes nothing.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // at may equal the size, so an insert can append; an erase there removes nothing.
            const std::size_t at = random() % (text.size() + 1);
            const char byte = bytes[random() % (sizeof bytes - 1)];
            switch (random() % 3) {
            case 0: text.erase(at, 1 + random() % 4); break;
            case 1: text.insert(at, 1, byte); break;
            default:
                if (at < text.size()) text[at] = byte;
            }
        }
        const TestBrick quick = quick_read_project_text(builtin_catalogue(), text);
        // A declined text proves nothing, since the careful reader may or may not read it; only
        // accepted ones are compared.
        if (!quick) continue;
        ++accepted;
        SCOPED_TRACE(text);
        expect_same_tree(quick, text);
        EXPECT_NO_THROW(parse_project_text(builtin_catalogue(), text));
    }
    // The floor makes sure the comparison ran on enough texts; a quick reader that declined
    // everything would otherwise pass.
    EXPECT_GT(accepted, 100);  // the edits also leave sound texts
}

// Each test gets a fresh folder under /tmp from mkdtemp, removed with all it holds after the test.
class QuickFileReader : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/tovani-reader-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// A long text crosses the first window boundary at each byte of its
// characters and escapes in turn.
TEST_F(QuickFileReader, TextsAcrossWindowsReadAsInMemory) {
    const std::string unit = "中😀é\"\\\n\x01";  // 21 bytes once escaped
    std::string mixed;
    while (mixed.size() < 300 * 1024) mixed += unit;
    // Shifts 0 to 20 cover each of the unit's 21 escaped bytes once: a shift of 3 puts three x's
    // before the first unit.
    for (int shift = 0; shift < 21; ++shift) {
        SCOPED_TRACE(shift);
        TestBrick root = testing::make("page");
        TestBrick p = testing::make("p");
        testing::set_prop(p, "text", std::string(static_cast<std::size_t>(shift), 'x') + mixed);
        testing::add(root, "body", p);
        write_project_file(path("long.brick"), *root);
        const TestBrick read = quick_read_project_file(builtin_catalogue(), path("long.brick"));
        ASSERT_NE(read, nullptr);
        // Comparing with the tree that was written, not with a careful read, checks the file round
        // trip itself.
        EXPECT_EQ(picture(*read), picture(*root));
        EXPECT_EQ(broken_links(*read), "");
    }
}

// The same for the layout: every key, colon, bracket and indentation of a
// page of every type crosses a window boundary at each of its bytes in turn.
TEST_F(QuickFileReader, LayoutAcrossWindowsReadsAsInMemory) {
    const TestBrick page = trees::mixed_page(1000);
    const std::string text = project_text(*page);
    ASSERT_GT(text.size(), 200u * 1024);
    // Leading spaces are blanks before the root, so the tree stays the same while 64 shifts slide
    // every layout byte across any fixed offset in that span.
    for (std::size_t shift = 0; shift < 64; ++shift) {
        SCOPED_TRACE(shift);
        write_text_file_atomically(path("page.brick"), std::string(shift, ' ') + text);
        const TestBrick read = quick_read_project_file(builtin_catalogue(), path("page.brick"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(project_text(*read), text);
    }
}

// A large file is read in two halves on two threads. Whatever the second
// thread meets (a page slot's child, a deeper brick laid out like one, a
// fault in either half), the file reads as the same text in memory does.
TEST_F(QuickFileReader, LargeFilesReadInTwoHalvesAsInMemory) {
    // Twenty thousand bricks give a text over 4 MiB, as asserted next, so the file is large enough
    // to be read in two halves.
    const std::string text = project_text(*trees::mixed_page(20000));
    ASSERT_GT(text.size(), 4u << 20);
    const std::size_t middle = text.size() / 2;
    const auto variant = [&](const std::function<void(std::string&)>& change) {
        std::string changed = text;
        change(changed);
        return changed;
    };
    // Past the middle, no line keeps its blanks but one of a deeper brick's
    // '{', set out as a page slot's child is.
    const auto deeper_child_first = [&](std::string& t) {
        // Finds, past the middle, a brace at twelve spaces' indent followed by a btype line at
        // fourteen.
        const std::size_t deep = t.find("\n            {\n              \"btype\": \"", middle);
        ASSERT_NE(deep, std::string::npos);
        const std::size_t brace = t.find('{', deep), type = t.find('"', brace);
        // Everything before that point stays; the brace is re-set at six spaces and its btype at
        // eight, then copying resumes at the quote that opens "btype".
        std::string changed = t.substr(0, deep) + "\n      {\n        ";
        bool line_start = false;
        // Drops the spaces that begin each later line: "\n    }" becomes "\n}"; spaces after any
        // other byte stay.
        for (std::size_t at = type; at < t.size(); ++at) {
            if (line_start && t[at] == ' ') continue;
            line_start = t[at] == '\n';
            changed += t[at];
        }
        t = std::move(changed);
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"the editor's layout", text},
        {"a deeper brick laid out as a page slot's child", variant(deeper_child_first)},
        {"bad UTF-8 in the second half", variant([&](std::string& t) { t[t.find("按钮", t.size() * 3 / 4)] = '\xC3'; })},
        {"a syntax fault in the second half", variant([&](std::string& t) { t.erase(t.find(':', t.size() * 3 / 4), 1); })},
        {"a syntax fault in the first half", variant([&](std::string& t) { t.erase(t.find(':', t.size() / 4), 1); })},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        write_text_file_atomically(path("large.brick"), content);
        const TestBrick in_memory = quick_read_project_text(builtin_catalogue(), content);
        const TestBrick from_file = quick_read_project_file(builtin_catalogue(), path("large.brick"));
        // File and memory reads must agree on declining; when both accept, their trees must save
        // to the same text.
        ASSERT_EQ(from_file == nullptr, in_memory == nullptr);
        if (!from_file) continue;
        EXPECT_EQ(project_text(*from_file), project_text(*in_memory));
        EXPECT_EQ(broken_links(*from_file), "");
    }
}

// Each file has over 600 KiB of filler before its fault: a lead byte followed by '(', a four-byte
// character cut after two bytes, and a root object left unclosed because its one closing brace
// only ends props.
TEST_F(QuickFileReader, DeclinesFaultsPastTheFirstWindowAndWhatCannotBeRead) {
    const std::string filler = std::string(600 * 1024, 'x');
    const std::vector<std::pair<std::string, std::string>> files = {
        {"bad-utf8.brick", R"({"btype": "page", "props": {"bgimage": ")" + filler + "\xC3\x28\"}}"},
        {"cut.brick", R"({"btype": "page", "props": {"bgimage": ")" + filler + "\"}}\xF0\x9F"},
        {"syntax.brick", R"({"btype": "page", "props": {"bgimage": ")" + filler + "\"}"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        write_text_file_atomically(path(name), text);
        EXPECT_EQ(quick_read_project_file(builtin_catalogue(), path(name)), nullptr);
        EXPECT_THROW(read_project_file(builtin_catalogue(), path(name)), ProjectError);
    }
    // A missing file or a folder gives null from the quick reader rather than an exception.
    EXPECT_EQ(quick_read_project_file(builtin_catalogue(), path("missing.brick")), nullptr);
    EXPECT_EQ(quick_read_project_file(builtin_catalogue(), dir_.string()), nullptr);
}

}  // namespace
}  // namespace tovani
