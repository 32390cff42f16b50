// Extension bricks: the generate hook, the template, and the css/js texts.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"

namespace tovani {
namespace {

using testing::TestBrick;

using testing::add;
using testing::make;

// A record written in C++, standing in for one from an extension script.
struct FakeRecord : ExtensionRecord {
    std::optional<std::string> css_text, js_text, html_template;
    std::function<std::string(const Brick&, int)> hook;
    bool css_fails = false;
    // Records of one group have their calls handed over together, as host
    // records do; `handovers` counts the calls of each handover.
    const void* group = nullptr;
    std::vector<std::size_t>* handovers = nullptr;

    std::optional<std::string> css() const override {
        if (css_fails) throw TovaniError("css 必须是文字");
        return css_text;
    }
    std::optional<std::string> js() const override { return js_text; }
    bool has_generate() const override { return static_cast<bool>(hook); }
    std::string generate(const BrickReader&, const Brick& brick, int level) const override { return hook(brick, level); }
    const void* hook_group() const override { return group; }
    void generate_all(const std::vector<HookCall>& calls, HookRun* run, std::vector<std::string>& texts) const override {
        if (handovers) handovers->push_back(calls.size());
        ExtensionRecord::generate_all(calls, run, texts);
    }
    bool has_html_template() const override { return html_template.has_value(); }
    // Keyword formatting in small: {key} is a property, {{ and }} are braces.
    std::optional<std::string> fill_template(const Brick& brick) const override {
        const std::string& t = *html_template;
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if ((t[i] == '{' || t[i] == '}') && i + 1 < t.size() && t[i + 1] == t[i]) {
                out += t[i++];
            } else if (t[i] == '{') {
                const std::size_t close = t.find('}', i);
                if (close == std::string::npos) return std::nullopt;
                const std::string* value = brick.prop(t.substr(i + 1, close - i - 1));
                if (!value) return std::nullopt;
                out += *value;
                i = close;
            } else if (t[i] == '}') {
                return std::nullopt;
            } else {
                out += t[i];
            }
        }
        return out;
    }
};

class Extensions : public ::testing::Test {
protected:
    void SetUp() override { record("card"); }

    // The record of `btype`; a new type joins the catalogue with its record
    // ("card" with a property and its default).
    std::shared_ptr<FakeRecord> record(const std::string& btype) {
        if (auto known = fakes.find(btype); known != fakes.end()) return known->second;
        auto r = std::make_shared<FakeRecord>();
        fakes[btype] = r;
        if (btype == "card")
            records.add_type("card", {"扩展", "卡片", {{"title", "标题", "text"}}, {}}, {{"title", "你好"}}, r);
        else
            records.add_type(btype, {"扩展", btype, {}, {}}, {}, r);
        return r;
    }

    TestBrick make(const std::string& btype, std::initializer_list<std::pair<std::string, std::string>> props = {}) {
        return testing::make(records, btype, props);
    }

    Catalogue records;
    std::map<std::string, std::shared_ptr<FakeRecord>> fakes;
};

TEST_F(Extensions, HookResultIsUsedAsItComes) {
    record("card")->hook = [](const Brick& b, int level) {
        return "<card level=" + std::to_string(level) + ">" + *b.prop("title") + "</card>";
    };
    TestBrick page = make("page");
    TestBrick div = add(add(page, "body", make("div")), "body", make("div"));
    TestBrick card = add(div, "body", make("card"));
    testing::set_children(card, "style", {make("bold")});  // a hook's element gets no attributes
    EXPECT_NE(generate_page(page, records).find("    <div>\n<card level=3>你好</card>\n    </div>"),
              std::string::npos);
}

TEST_F(Extensions, TemplateFillsAndFailsIntoAComment) {
    TestBrick page = make("page");
    add(page, "body", make("card"));
    record("card")->html_template = "<b>{{{title}}}</b>";
    EXPECT_NE(generate_page(page, records).find("<body>\n  <b>{你好}</b>\n<script>"), std::string::npos);

    record("card")->html_template = "<b>{missing}</b>";
    add(page, "body", make("p", {{"text", "后面"}}));
    EXPECT_NE(generate_page(page, records).find("<body>\n  <!-- 扩展 card 模板渲染失败 -->\n  <p>后面</p>\n"),
              std::string::npos);

    record("card")->html_template.reset();
    EXPECT_NE(generate_page(page, records).find("  <!-- 扩展 card 未定义生成方式 -->\n"), std::string::npos);
}

TEST_F(Extensions, ARemovedExtensionsBricksWriteTheCommentAndNothingOfTheirs) {
    // A script that names its types after elements: while it is loaded its
    // template writes them, as the user allowed when loading it.
    const struct {
        std::string btype;
        std::string template_text;
        std::string comment;
    } cases[] = {
        {"script", "<script>{text}</script>", "<!-- 扩展 script 未定义生成方式 -->"},
        {"img src=x onerror=alert(1)", "<img src=x onerror={text}>",
         "<!-- 扩展 img src=x onerror=alert(1) 未定义生成方式 -->"},
        {"x--><script>alert(1)</script><!--", "<b>{text}</b>",
         "<!-- 扩展 x--&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;!-- 未定义生成方式 -->"},
    };
    for (const auto& c : cases) {
        auto r = std::make_shared<FakeRecord>();
        r->html_template = c.template_text;
        r->js_text = "window.fromExtension = 1;";
        records.add_type(c.btype, {"结构", "坏", {{"text", "文字", "text"}}, {{"body", "里面", {"结构"}}}},
                         {{"text", "alert(1)"}}, r);
        TestBrick page = make("page");
        TestBrick brick = add(page, "body", make(c.btype));
        add(brick, "body", make("p", {{"text", "里面"}}));
        ASSERT_TRUE(records.remove_type(c.btype));
        // The brick stays in the tree; the page writes one comment for it.
        const std::string text = generate_page(page, records);
        EXPECT_NE(text.find("<body>\n  " + c.comment + "\n<script>"), std::string::npos) << text;
        EXPECT_EQ(text.find("alert(1)<"), std::string::npos) << text;
        EXPECT_EQ(text.find("fromExtension"), std::string::npos) << text;
        EXPECT_EQ(text.find("里面"), std::string::npos) << text;
    }
    // A type that no loaded extension has (a test catalogue's type without a
    // record, a file's type of an extension never loaded) is written alike.
    TestBrick page = make("page");
    TestBrick orphan = add(page, "body", make("p", {{"text", "<留下>"}}));
    testing::retype(orphan, "textarea");
    EXPECT_NE(generate_page(page, records).find("  <!-- 扩展 textarea 未定义生成方式 -->\n"), std::string::npos);
}

TEST_F(Extensions, FailingHookFailsTheRun) {
    record("card")->hook = [](const Brick&, int) -> std::string { throw TovaniError("TypeError: 返回值不是文字"); };
    TestBrick page = make("page");
    add(page, "body", make("card"));
    try {
        generate_page(page, records);
        FAIL() << "the run should fail";
    } catch (const GenerationError& e) {
        EXPECT_EQ(std::string(e.what()), "积木「卡片」(card) 的扩展生成失败：TypeError: 返回值不是文字");
    }
}

TEST_F(Extensions, StyleAndScriptTextsAreJoinedInLoadOrder) {
    record("card")->css_text = "a";
    record("b-type")->css_text = "b";
    record("c-type")->js_text = "const c = 1;";
    record("d-type")->css_text = "";
    record("e-type")->js_text = "const e = 2;\n";
    const std::string text = generate_page(make("page"), records);
    EXPECT_NE(text.find("border-radius: 8px; }\na\nb\n\n  </style>"), std::string::npos);
    EXPECT_NE(text.find("\n\nconst c = 1;\nconst e = 2;\n\n</script>"), std::string::npos);

    record("f-type")->css_fails = true;
    EXPECT_THROW(generate_page(make("page"), records), GenerationError);
}

TEST_F(Extensions, ExtensionBricksOutsideElementSlotsAddNothing) {
    record("card")->hook = [](const Brick&, int) { return std::string("X"); };
    TestBrick page = make("page");
    TestBrick h1 = add(page, "body", make("h1", {{"text", "t"}}));
    testing::set_children(h1, "style", {make("card")});
    testing::set_children(page, "onload", {make("card")});
    const std::string text = generate_page(page, records);
    EXPECT_NE(text.find("  <h1>t</h1>\n"), std::string::npos);
    EXPECT_NE(text.find("async () => {\n  // 什么也不做\n});"), std::string::npos);
}

// Hooks handed over together: the page is the one the hooks would give one
// at a time, the calls run in document order, and a run stops at its first
// failure in document order, whether a hook's or a built-in brick's.
class PutOffHooks : public Extensions {
protected:
    // "card" and "note" in one group, "solo" in none. Each hook logs its
    // call; "card" answers its title, the others a fixed text.
    void SetUp() override {
        Extensions::SetUp();
        for (const char* btype : {"card", "note", "solo"}) {
            auto r = record(btype);
            r->group = std::string(btype) == "solo" ? nullptr : &group;
            r->handovers = &handovers;
            r->hook = [this, btype = std::string(btype)](const Brick& b, int level) -> std::string {
                const std::string* title = b.prop("title");
                calls.push_back(btype + (title ? ":" + *title : ""));
                if (title && *title == "坏") throw TovaniError("坏了");
                if (btype == "card") return std::string(2 * level, ' ') + "[" + *title + "]";
                return btype == "note" ? "" : "(solo)";
            };
        }
    }
    TestBrick card(const std::string& title) { return make("card", {{"title", title}}); }
    std::string failure_of(const TestBrick& page) {
        try {
            generate_page(page, records);
        } catch (const GenerationError& e) {
            return e.what();
        }
        return "no failure";
    }

    int group = 0;
    std::vector<std::size_t> handovers;
    std::vector<std::string> calls;
};

TEST_F(PutOffHooks, PageIsTheSameAsWithHooksOneAtATime) {
    TestBrick page = make("page");
    add(page, "body", card("一"));
    // Alone in an element, an empty hook text leaves the element on one line.
    add(add(page, "body", make("div")), "body", make("note"));
    add(add(page, "body", make("div")), "body", card("二"));
    add(page, "body", make("solo"));
    add(add(page, "body", make("ul")), "items", card("三"));
    const std::string put_off = generate_page(page, records);
    const std::vector<std::string> put_off_calls = calls;
    // Where a hook's text decides an element's form, the calls so far go
    // out; "solo" goes alone, at once; the last card at the end.
    EXPECT_EQ(handovers, (std::vector<std::size_t>{2, 1, 1, 1}));

    for (const char* btype : {"card", "note"}) record(btype)->group = nullptr;
    calls.clear();
    EXPECT_EQ(generate_page(page, records), put_off);
    EXPECT_EQ(calls, put_off_calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"card:一", "note", "card:二", "solo", "card:三"}));
    EXPECT_NE(put_off.find("<body>\n  [一]\n  <div></div>\n  <div>\n    [二]\n  </div>\n(solo)\n  <ul>\n    [三]\n  </ul>\n"),
              std::string::npos);
}

TEST_F(PutOffHooks, FirstFailureInDocumentOrderEndsTheRun) {
    struct Case {
        const char* what;
        std::vector<const char*> body;  // card titles; "img" is an image without its address
        std::string failure;
        std::vector<std::string> calls;
    };
    const std::string bad_card = "积木「卡片」(card) 的扩展生成失败：坏了";
    const std::string bad_img = "积木「图片」(img) 缺少属性 src";
    const std::vector<Case> cases = {
        {"a hook fails", {"一", "坏", "二"}, bad_card, {"card:一", "card:坏"}},
        {"a hook fails before a brick", {"一", "坏", "img", "二"}, bad_card, {"card:一", "card:坏"}},
        {"a brick fails before a hook", {"一", "img", "坏"}, bad_img, {"card:一"}},
        {"a brick fails first", {"img", "一"}, bad_img, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBrick page = make("page");
        for (const char* title : c.body) {
            if (std::string(title) == "img") testing::erase_prop(add(page, "body", make("img")), "src");
            else add(page, "body", card(title));
        }
        calls.clear();
        EXPECT_EQ(failure_of(page), c.failure);
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
}  // namespace tovani
