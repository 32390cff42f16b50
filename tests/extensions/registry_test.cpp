// Loading scripts into the catalogue, their failures and removal.

#include <unistd.h>

#include "editor/extensions/host_link.h"
#include "tests/extensions/ext_fixture.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/support/scratch_bricks.h"

namespace tovani::testing {
namespace {

// Scans the catalogue's (name, colour) pairs and stops at the first name that matches.
bool has_cat(const Catalogue& catalogue, const std::string& name) {
    for (const auto& [cat, colour] : catalogue.categories())
        if (cat == name) return true;
    return false;
}

TEST_F(ExtensionTest, GoodScriptJoinsTheCatalogueInOrder) {
    // Counted first, so the test can check that loading adds exactly one category.
    const auto cats_before = catalogue.categories().size();
    registry.load_extension_from_file(fixture_path("good.py"));

    // good.py registers card and then badge, and both the extension keys and the tail of the
    // catalogue's keys keep that order.
    EXPECT_EQ(extensions.keys(), (std::vector<std::string>{"card", "badge"}));
    auto keys = catalogue.blocks().keys();
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "card");
    EXPECT_EQ(keys.back(), "badge");

    const BlockDef& card = catalogue.blocks().at("card");
    EXPECT_EQ(card.cat, "结构");
    EXPECT_EQ(card.label, "卡片");
    ASSERT_EQ(card.props.size(), 2u);
    EXPECT_EQ(card.props[1].kind, "color");
    ASSERT_EQ(card.slots.size(), 1u);
    EXPECT_EQ(card.slots[0].allowed, std::vector<std::string>{"结构"});
    EXPECT_EQ(catalogue.types_in_category("结构").back(), "card");
    // The default text is stored as the record gives it; the braces are not filled in at load.
    EXPECT_EQ(catalogue.defaults("card")->at("title"), "你好 {x}");

    // A built-in category stays; the default one is appended once, grey.
    ASSERT_EQ(catalogue.categories().size(), cats_before + 1);
    // badge names no category, so it goes to the default category, which is added after the
    // built-in ones with a grey colour.
    EXPECT_EQ(catalogue.categories().back(), (std::pair<std::string, std::string>{"扩展", "#95A5A6"}));
    EXPECT_EQ(catalogue.category_colour("扩展"), "#95A5A6");
    EXPECT_EQ(catalogue.blocks().at("badge").cat, "扩展");
    // A record without a label is shown under its btype.
    EXPECT_EQ(catalogue.blocks().at("badge").label, "badge");

    // Defaults: the record's value, else the kind's; keys naming no property are ignored.
    const TestBrick card_brick = make(catalogue, "card");
    EXPECT_EQ(*card_brick->prop("title"), "你好 {x}");
    EXPECT_EQ(*card_brick->prop("tone"), KIND_DEFAULT.at("color"));
    EXPECT_EQ(card_brick->prop("unknown"), nullptr);
}

TEST_F(ExtensionTest, LoadFailuresCarryTheirTexts) {
    struct Case {
        const char* what;
        std::string code;
        std::string expected;
    };
    // Each script must fail with exactly this text: Python's own errors come through as their
    // message, the editor's format checks use their own texts, and the last case shows that the
    // type-exists check runs before the record's fields are checked.
    const std::vector<Case> cases = {
        {"no register", "x = 1\n", "扩展文件必须定义 register() 函数"},
        {"tuple", "def register():\n    return ({'btype': 'a1'},)\n", "register() 必须返回列表"},
        {"None", "def register():\n    pass\n", "register() 必须返回列表"},
        {"missing btype", "def register():\n    return [{'label': 'x'}]\n", "KeyError: 'btype'"},
        {"not a mapping", "def register():\n    return [5]\n", "'int' object is not subscriptable"},
        {"existing div", "def register():\n    return [{'btype': 'div'}]\n", "积木类型已存在：div"},
        {"syntax error", "x = 1\ndef register(:\n", "invalid syntax (my_ext.py, line 2)"},
        {"top level raises", "raise ValueError('坏了')\n", "坏了"},
        {"register raises", "def register():\n    return {}['x']\n", "KeyError: 'x'"},
        {"btype not text", "def register():\n    return [{'btype': 3}]\n", "扩展积木的 btype 必须是文本"},
        {"props not triples", "def register():\n    return [{'btype': 'a1', 'props': [('k', 'v')]}]\n",
         "扩展积木 a1 的 props 格式不对：应为 (键, 名称, 类型) 三项组成的列表"},
        {"slots allowed is text", "def register():\n    return [{'btype': 'a1', 'slots': [('s', 'S', '结构')]}]\n",
         "扩展积木 a1 的 slots 格式不对：应为 (名称, 标签, 允许的分类列表) 三项组成的列表"},
        {"defaults not text", "def register():\n    return [{'btype': 'a1', 'defaults': {'k': 1}}]\n",
         "扩展积木 a1 的 defaults 格式不对：应为 属性键 → 文本 的字典"},
        {"existing type beats a malformed record", "def register():\n    return [{'btype': 'div', 'props': 5}]\n",
         "积木类型已存在：div"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source path is passed as the script's name, and syntax errors show only its last
        // part, my_ext.py.
        EXPECT_EQ(load_error(c.code, "/some/dir/my_ext.py"), c.expected);
        // Every case fails at its first record, so nothing may be registered, a1 included.
        EXPECT_TRUE(extensions.empty());
        EXPECT_FALSE(catalogue.blocks().contains("a1"));
    }
    // Without a source name the script is "<extension>".
    EXPECT_EQ(load_error("def register(:\n"), "invalid syntax (<extension>, line 1)");
}

TEST_F(ExtensionTest, FileFailures) {
    // A byte order mark is not skipped: it reaches the interpreter as the character U+FEFF and
    // fails as a syntax error.
    EXPECT_EQ(load_error_of_file(write_temp("bom.py", "\xEF\xBB\xBF" "def register():\n    return []\n")),
              "invalid non-printable character U+FEFF (bom.py, line 1)");
    const std::string bad = write_temp("bad.py", "# \xFF\xFE\ndef register():\n    return []\n");
    // A file with bytes that are not valid UTF-8 is refused before it runs, and the text names the
    // full path.
    EXPECT_EQ(load_error_of_file(bad), "扩展文件不是有效的 UTF-8 文本：" + bad);
    const std::string missing = "/nonexistent/ext.py";
    EXPECT_EQ(load_error_of_file(missing), "打不开文件：" + missing + "（文件或文件夹不存在）");
}

TEST_F(ExtensionTest, LoadingTheSameScriptTwiceFailsAtItsFirstRecord) {
    // The count lives in builtins, which outlasts each load only if the loads share one
    // interpreter.
    const std::string code =
        "import builtins\n"
        "builtins.tovani_runs = getattr(builtins, 'tovani_runs', 0) + 1\n"
        "def register():\n    return [{'btype': 'twice1'}, {'btype': 'twice2'}]\n";
    EXPECT_EQ(load_error(code), "");
    // The second load stops at twice1, its first record, so twice2 is neither added again nor
    // reported.
    EXPECT_EQ(load_error(code), "积木类型已存在：twice1");
    EXPECT_EQ(extensions.keys(), (std::vector<std::string>{"twice1", "twice2"}));
    // Both runs happened, in the same interpreter.
    EXPECT_EQ(load_error("import builtins\n"
                         "def register():\n    return [{'btype': 'runs', 'label': str(builtins.tovani_runs)}]\n"),
              "");
    // A label of "2" shows that the module body ran once for each load.
    EXPECT_EQ(catalogue.blocks().at("runs").label, "2");
}

TEST_F(ExtensionTest, NoRollBackAndEmptyList) {
    // An empty list is a success that registers nothing.
    EXPECT_EQ(load_error("def register():\n    return []\n"), "");
    EXPECT_TRUE(extensions.empty());

    // first is added, p collides with a built-in type, and third is never reached.
    EXPECT_EQ(load_error("def register():\n    return [{'btype': 'first'}, {'btype': 'p'}, {'btype': 'third'}]\n"),
              "积木类型已存在：p");
    // Records added before the failing one stay.
    EXPECT_EQ(extensions.keys(), std::vector<std::string>{"first"});
    EXPECT_FALSE(catalogue.blocks().contains("third"));
}

TEST_F(ExtensionTest, TopLevelNamesAreVisibleToFunctions) {
    EXPECT_EQ(load_error("NAME = 'shared'\nimport math\n"
                         "def register():\n    return [{'btype': NAME, 'label': str(math.floor(2.5)) + __name__}]\n"),
              "");
    // math.floor(2.5) gives 2 and the module's __name__ is tovani_extension, so the label shows
    // that both the module's globals and its imports reach register.
    EXPECT_EQ(catalogue.blocks().at("shared").label, "2tovani_extension");
}

TEST_F(ExtensionTest, RecordOfItsOwnCategory) {
    const std::string code = "def register():\n    return [{'btype': 'solo', 'cat': '我的分类'}]\n";
    EXPECT_EQ(load_error(code), "");
    EXPECT_EQ(extensions.keys(), std::vector<std::string>{"solo"});
    // A category the catalogue lacks is appended with the same grey as the default one.
    EXPECT_EQ(catalogue.categories().back(), (std::pair<std::string, std::string>{"我的分类", "#95A5A6"}));
    EXPECT_EQ(load_error(code), "积木类型已存在：solo");
}

TEST_F(ExtensionTest, UninstallKeepsCategoriesAndIgnoresUnknownTypes) {
    registry.load_extension_from_file(fixture_path("good.py"));
    const auto cats = catalogue.categories();
    // div is a built-in type, not an extension's, so uninstalling it returns false and leaves it
    // in place.
    EXPECT_FALSE(registry.uninstall_ext_by_type("div"));
    EXPECT_TRUE(catalogue.blocks().contains("div"));
    EXPECT_TRUE(registry.uninstall_ext_by_type("badge"));
    EXPECT_FALSE(catalogue.blocks().contains("badge"));
    EXPECT_EQ(catalogue.defaults("badge"), nullptr);
    EXPECT_EQ(extensions.keys(), std::vector<std::string>{"card"});
    // Removing a type never removes categories, not even the default one it brought in.
    EXPECT_EQ(catalogue.categories(), cats);
    EXPECT_TRUE(has_cat(catalogue, "扩展"));
    EXPECT_EQ(catalogue.category_colour("扩展"), "#95A5A6");
    // Loading again brings the type back.
    EXPECT_TRUE(registry.uninstall_ext_by_type("card"));
    // With both types gone, good.py loads cleanly again.
    EXPECT_EQ(load_error_of_file(fixture_path("good.py")), "");
    EXPECT_EQ(extensions.keys(), (std::vector<std::string>{"card", "badge"}));
}

TEST_F(ExtensionTest, RunawayScriptsAreStoppedByTheBudget) {
    // The text is checked once here, so the cases below compare against the same string.
    const std::string expected = timeout_text(1.0);
    EXPECT_EQ(expected, "扩展运行超时（超过 1 秒），已停止");
    // The budget stops a loop at the top level as well as one inside register.
    EXPECT_EQ(load_error("while True:\n    pass\n"), expected);
    EXPECT_EQ(load_error("def register():\n    while True:\n        pass\n"), expected);
    // Catching the first interruption does not help.
    EXPECT_EQ(load_error("def register():\n    while True:\n        try:\n            while True: pass\n"
                         "        except BaseException:\n            pass\n"),
              expected);
    // The interpreter is usable afterwards, and nothing is left pending.
    EXPECT_EQ(load_error("def register():\n    return [{'btype': 'after'}]\n"), "");
}

// The budget is the script's own: a host that is slow to start (a busy
// machine, a cold disk; here a shell that waits before it starts the host)
// does not eat into it.
TEST_F(ExtensionTest, AHostSlowToStartLeavesTheScriptItsBudget) {
    struct Case {
        const char* what;
        std::string code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"quick", "def register():\n    return [{'btype': 'late'}]\n", ""},
        {"runaway", "while True:\n    pass\n", timeout_text(1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue own;
        // sh runs the command with $0 set to the host program, so the host starts two seconds
        // late, longer than the one-second budget.
        const std::vector<std::string> slow_start = {"-c", "/bin/sleep 2 && exec \"$0\"", default_host_program()};
        // Both budget values are 1.0 here, whatever budgets the fixture uses.
        ExtensionRegistry slow(own, ExtensionBudgets{1.0, 1.0}, std::make_shared<HostLink>("/bin/sh", slow_start));
        std::string failure;
        // failure stays empty when the load succeeds and holds the error's text when it fails.
        try {
            slow.load_extension_from_code(c.code);
        } catch (const TovaniError& e) {
            failure = e.what();
        }
        // The quick script must load despite the two-second delay, and the runaway must still get
        // the one-second timeout text.
        EXPECT_EQ(failure, c.expected);
    }
}

}  // namespace
}  // namespace tovani::testing
