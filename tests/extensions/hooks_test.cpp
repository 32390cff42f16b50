// The records as the page generator sees them: css, js, generate and templates.

#include <chrono>

#include "editor/core/brick.h"
#include "editor/extensions/host_link.h"
#include "editor/generator/page_generator.h"
#include "tests/extensions/ext_fixture.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {
namespace {

// Calls hooks directly on bricks built in the scratch storage; a call outside a shared HookRun
// gets the whole hook budget to itself.
class HookTest : public ExtensionTest {
protected:
    // The lookup is dereferenced twice without a check, so the btype must already have been loaded
    // in this test.
    const ExtensionRecord& record(const std::string& btype) { return **extensions.find(btype); }

    // A page whose body holds one brick of `btype`.
    TestBrick in_page(const std::string& btype) {
        // Each call replaces `page`, so only the newest page of a test is held there; the returned
        // brick sits in that page's body.
        page = make(catalogue, "page");
        return add(page, "body", make(catalogue, btype));
    }
    // `btype`'s hook for `brick`, as a generation run calls it within `run`.
    std::string run_hook(const std::string& btype, const Brick& brick, HookRun& run) {
        const ExtensionRecord& hooked = record(btype);
        std::vector<std::string> texts;
        // One call at level 1 goes through the batch entry point with the caller's run, so
        // repeated calls with one run draw on one budget; a failing call throws before any text is
        // read.
        hooked.generate_all({HookCall{&hooked, &scratch(), &brick, 1}}, &run, texts);
        return texts.front();
    }
    // A brick of `btype` on its own.
    TestBrick alone(const std::string& btype) { return make(catalogue, btype); }

    TestBrick page;
};

TEST_F(HookTest, GoodScriptRecords) {
    registry.load_extension_from_file(fixture_path("good.py"));
    const ExtensionRecord& card = record("card");
    const ExtensionRecord& badge = record("badge");

    EXPECT_EQ(card.css(), std::nullopt);
    EXPECT_EQ(badge.css(), ".badge { color: red; }");
    EXPECT_EQ(badge.js(), "console.log('badge');");
    EXPECT_TRUE(badge.has_generate());
    EXPECT_FALSE(card.has_generate());
    EXPECT_TRUE(card.has_html_template());

    TestBrick b = in_page("badge");
    set_prop(b, "text", "<b>");
    // The text prop is passed into the result unescaped, as the literal <b> inside the span shows.
    EXPECT_EQ(badge.generate(scratch(), *b, 3), "      <span class=\"badge\"><b></span><!-- card,badge -->");

    TestBrick c = alone("card");
    set_prop(c, "tone", "#FF0000");
    // The brick has no parent here, so filling a template needs no page around it.
    EXPECT_EQ(card.fill_template(*c), "<div class=\"card\" style=\"color:#FF0000\">你好 {x}</div>");
}

TEST_F(HookTest, TemplateFailuresAndBraces) {
    ASSERT_EQ(load_error("def register():\n    return [\n"
                         "  {'btype': 'm1', 'props': [('a', 'A', 'text')], 'html_template': '<i>{missing}</i>'},\n"
                         "  {'btype': 'm2', 'props': [('a', 'A', 'text')], 'html_template': '{{x}} {a!r:>6}'},\n"
                         "  {'btype': 'm3', 'html_template': '{'},\n"
                         "  {'btype': 'm4', 'html_template': '{}'},\n"
                         "  {'btype': 'm5', 'html_template': 42},\n"
                         "  {'btype': 'm6'}]\n"),
              "");
    // A placeholder that names no prop yields nullopt, not an error.
    EXPECT_EQ(record("m1").fill_template(*alone("m1")), std::nullopt);
    TestBrick m2 = alone("m2");
    set_prop(m2, "a", "hi");
    // Formatting follows Python's format rules: {{x}} becomes {x}, and !r:>6 turns hi into 'hi' (4
    // characters) padded on the left to 6, so two spaces follow the template's own one, giving
    // three.
    EXPECT_EQ(record("m2").fill_template(*m2), "{x}   'hi'");
    // An unclosed brace and an empty field also yield nullopt instead of throwing.
    EXPECT_EQ(record("m3").fill_template(*alone("m3")), std::nullopt);
    EXPECT_EQ(record("m4").fill_template(*alone("m4")), std::nullopt);
    // A template that is not text still counts as present, but filling it yields nullopt.
    EXPECT_TRUE(record("m5").has_html_template());
    EXPECT_EQ(record("m5").fill_template(*alone("m5")), std::nullopt);
    // A record with neither key reports neither hook.
    EXPECT_FALSE(record("m6").has_html_template());
    EXPECT_FALSE(record("m6").has_generate());
}

TEST_F(HookTest, FailingHooksAndTextsThrow) {
    ASSERT_EQ(load_error("def register():\n    return [\n"
                         "  {'btype': 'g1', 'generate': lambda b, n, app: 1 / 0},\n"
                         "  {'btype': 'g2', 'generate': lambda b, n, app: 5},\n"
                         "  {'btype': 'g3', 'generate': None},\n"
                         "  {'btype': 'g4', 'css': 5, 'js': ''}]\n"),
              "");
    // Returns the hook's failure message, or "" when it returned normally.
    auto error_of = [&](const std::string& btype) -> std::string {
        try {
            record(btype).generate(scratch(), *in_page(btype), 1);
        } catch (const TovaniError& e) {
            return e.what();
        }
        return "";
    };
    // A Python exception's message passes through as is; a non-text return gets the editor's own
    // message, and a None hook fails only when called, not at load.
    EXPECT_EQ(error_of("g1"), "division by zero");
    EXPECT_EQ(error_of("g2"), "generate 必须返回文本");
    EXPECT_EQ(error_of("g3"), "'NoneType' object is not callable");
    // A non-text css throws when read, while an empty js counts as none.
    EXPECT_THROW(record("g4").css(), TovaniError);
    EXPECT_EQ(record("g4").js(), std::nullopt);
}

TEST_F(HookTest, ViewsAreReadOnlyAndExpireWithTheCall) {
    ASSERT_EQ(load_error(
                  "kept = []\n"
                  "def gen(b, n, app):\n"
                  "    kept.append(b)\n"
                  "    b.props['text'] = 'changed'\n"
                  "    try:\n        b.btype = 'x'\n    except AttributeError:\n        pass\n"
                  "    body = app.root.slots['body']\n"
                  "    return '|'.join([b.btype, b.parent.btype, b.parent_slot, str(b.parent.parent_slot),\n"
                  "                     str(len(body)), str(body[0] == b), app.root.btype, ','.join(app.extensions)])\n"
                  "def late(b, n, app):\n"
                  "    try:\n        return kept[0].btype\n    except RuntimeError as e:\n        return str(e)\n"
                  "def register():\n"
                  "    return [{'btype': 'v1', 'props': [('text', 'T', 'text')], 'generate': gen},\n"
                  "            {'btype': 'v2', 'generate': late}]\n"),
              "");
    TestBrick v1 = in_page("v1");
    set_prop(v1, "text", "original");
    // The body slot sits in the page's html > body path; the brick's parent is the body holder.
    const std::string parent_type = at(v1->parent).btype;
    // The expected text lists btype, parent btype, slot, the parent's own slot (None), body length
    // 1, that body[0] equals the view, the root's btype and the loaded btypes; the hook's attempts
    // to write do not change any of them.
    EXPECT_EQ(record("v1").generate(scratch(), *v1, 1),
              "v1|" + parent_type + "|body|None|1|True|page|v1,v2");
    // The assignment into props inside the hook never reached the stored prop.
    EXPECT_EQ(*v1->prop("text"), "original");
    // v2 reads the view that v1's call kept; that call has returned, so reading it raises a
    // RuntimeError, whose message the hook returns.
    EXPECT_EQ(record("v2").generate(scratch(), *in_page("v2"), 1), "积木视图已失效：只能在 generate 调用期间读取");
}

TEST_F(HookTest, RunawayHookIsStopped) {
    ASSERT_EQ(load_error("def spin(b, n, app):\n    while True:\n        pass\n"
                         "def register():\n    return [{'btype': 'spin', 'generate': spin}]\n"),
              "");
    try {
        // The endless loop is interrupted after the one-second hook budget and surfaces as a
        // TovaniError.
        record("spin").generate(scratch(), *in_page("spin"), 1);
        FAIL() << "the hook should have been stopped";
    } catch (const TovaniError& e) {
        EXPECT_EQ(std::string(e.what()), "扩展运行超时（超过 1 秒），已停止");
    }
}

// Many hooks that each fit the budget must not add up to a stalled interface:
// within one generation run they share it.
TEST_F(HookTest, HooksOfOneRunShareOneBudget) {
    ASSERT_EQ(load_error("import time\n"
                         "def slow(b, n, app):\n"
                         "    end = time.monotonic() + 0.4\n"
                         "    while time.monotonic() < end:\n"
                         "        pass\n"
                         "    return 'x'\n"
                         "def register():\n    return [{'btype': 'slow', 'generate': slow}]\n"),
              "");
    const TestBrick brick = in_page("slow");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record("slow").generate(scratch(), *brick, 1), "x");  // no run: a full budget each

    // With one shared run at 0.4 s a call, two calls use 0.8 s and the third crosses the 1 s
    // budget, whereas the three calls above each had a full second.
    HookRun run;
    int finished = 0;
    try {
        for (int i = 0; i < 5; ++i, ++finished) run_hook("slow", *brick, run);
        FAIL() << "the run should have run out of time";
    } catch (const TovaniError& e) {
        EXPECT_EQ(std::string(e.what()), "扩展运行超时（超过 1 秒），已停止");
    }
    // A throwing call skips the loop's increment, so `finished` counts only calls that returned.
    EXPECT_LE(finished, 2);
}

// A run may not take the interface past what is left before the watchdog.
TEST_F(HookTest, HooksStopWhereTheInterfaceWouldStall) {
    ASSERT_EQ(load_error("def spin(b, n, app):\n    while True:\n        pass\n"
                         "def register():\n    return [{'btype': 'spin', 'generate': spin}]\n"),
              "");
    const TestBrick brick = in_page("spin");
    const auto started = std::chrono::steady_clock::now();
    // Only 0.3 s remain for this run, so the hook stops well inside its one-second budget; the 900
    // ms bound still rules out the full second.
    HookRun run(0.3);
    EXPECT_THROW(run_hook("spin", *brick, run), TovaniError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));

    HookRun late(-0.1);  // the interface is already late
    EXPECT_THROW(run_hook("spin", *brick, late), TovaniError);
}

// The hooks of a generation run go to the host together: each still reads
// the tree around its brick, they run in document order, and the run ends
// at the first failure, which names its brick, without running later hooks.
TEST_F(HookTest, HooksOfARunGoToTheHostTogether) {
    ASSERT_EQ(load_error("import ctypes\n"
                         "seen = []\n"
                         "def count(b, n, app):\n"
                         "    seen.append(b.props['text'])\n"
                         "    if b.props['text'] == 'bad':\n        raise ValueError('坏了')\n"
                         "    if b.props['text'] == 'crash':\n        ctypes.string_at(0)\n"
                         "    return '  ' * n + '|'.join([str(len(seen)), b.parent.btype, str(len(app.root.slots['body'])),\n"
                         "                                b.props['text']])\n"
                         "def report(b, n, app):\n"
                         "    text = ','.join(seen)\n"
                         "    seen.clear()\n"
                         "    return text\n"
                         "def register():\n"
                         "    return [{'btype': 'count', 'props': [('text', 'T', 'text')], 'generate': count},\n"
                         "            {'btype': 'seen', 'generate': report}]\n"),
              "");
    // The failure names the brick by its label and btype before the hook's own reason.
    const std::string count_failed = "积木「count」(count) 的扩展生成失败：";
    struct Case {
        const char* what;
        std::vector<const char*> texts;  // one count brick each; "div:" puts it into a div
        std::string failure;              // empty: the page is made
        std::string seen;                 // what the hooks saw, in order
    };
    const std::vector<Case> cases = {
        {"all run", {"a", "div:b", "c"}, "", "a,b,c"},
        {"a failure ends the run", {"a", "bad", "c"}, count_failed + "坏了", "a,bad"},
        // The new host knows nothing of the old one's calls.
        {"a crash ends the run", {"a", "crash", "c"}, count_failed + crash_text("count"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page for each case keeps earlier cases' bricks out of the run.
        const TestBrick run_page = alone("page");
        // For a, div:b, c: a and c go straight into the page's body and b into a div that is the
        // body's second child, so the body holds three children.
        for (std::string text : c.texts) {
            TestBrick holder = run_page;
            if (text.starts_with("div:")) {
                holder = add(run_page, "body", alone("div"));
                text = text.substr(4);
            }
            TestBrick brick = alone("count");
            set_prop(brick, "text", text);
            add(holder, "body", brick);
        }
        std::string failure;
        std::string made;
        try {
            // The count hooks run in document order: a, then b inside the div at one level deeper,
            // then c.
            made = generate_page(scratch(), *run_page, catalogue);
        } catch (const GenerationError& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, c.failure);
        if (c.failure.empty()) {
            // The first field is the length of `seen` at each call, so 1, 2, 3 shows the order and
            // that one host served all three; each level adds two spaces.
            EXPECT_NE(made.find("<body>\n  1|page|3|a\n  <div>\n    2|div|3|b\n  </div>\n  3|page|3|c\n"), std::string::npos);
        }
        // report returns `seen` and clears it, so every case starts with an empty list.
        EXPECT_EQ(record("seen").generate(scratch(), *in_page("seen"), 1), c.seen);
    }
}

}  // namespace
}  // namespace tovani::testing
