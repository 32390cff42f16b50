#include <map>
// Extension bricks: the generate hook, the template, and the css/js texts.

#include <gtest/gtest.h>

#include <functional>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/generator/page_generator.h"
#include "tests/generator/bricks.h"

namespace tovani {
namespace {

using testing::add;
using testing::make;

// A record written in C++, standing in for one from an extension script.
struct FakeRecord : ExtensionRecord {
    std::optional<std::string> css_text, js_text, html_template;
    std::function<std::string(const Brick&, int)> hook;
    bool css_fails = false;

    std::optional<std::string> css() const override {
        if (css_fails) throw TovaniError("css 必须是文字");
        return css_text;
    }
    std::optional<std::string> js() const override { return js_text; }
    bool has_generate() const override { return static_cast<bool>(hook); }
    std::string generate(const Brick& brick, int level) const override { return hook(brick, level); }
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

    BrickPtr make(const std::string& btype, std::initializer_list<std::pair<std::string, std::string>> props = {}) {
        return testing::make(records, btype, props);
    }

    Catalogue records;
    std::map<std::string, std::shared_ptr<FakeRecord>> fakes;
};

TEST_F(Extensions, HookResultIsUsedAsItComes) {
    record("card")->hook = [](const Brick& b, int level) {
        return "<card level=" + std::to_string(level) + ">" + *b.prop("title") + "</card>";
    };
    BrickPtr page = make("page");
    BrickPtr div = add(add(page, "body", make("div")), "body", make("div"));
    BrickPtr card = add(div, "body", make("card"));
    card->slots.set("style", {make("bold")});  // a hook's element gets no attributes
    EXPECT_NE(generate_page(*page, records).find("    <div>\n<card level=3>你好</card>\n    </div>"),
              std::string::npos);
}

TEST_F(Extensions, TemplateFillsAndFailsIntoAComment) {
    BrickPtr page = make("page");
    add(page, "body", make("card"));
    record("card")->html_template = "<b>{{{title}}}</b>";
    EXPECT_NE(generate_page(*page, records).find("<body>\n  <b>{你好}</b>\n<script>"), std::string::npos);

    record("card")->html_template = "<b>{missing}</b>";
    add(page, "body", make("p", {{"text", "后面"}}));
    EXPECT_NE(generate_page(*page, records).find("<body>\n  <!-- 扩展 card 模板渲染失败 -->\n  <p>后面</p>\n"),
              std::string::npos);

    record("card")->html_template.reset();
    EXPECT_NE(generate_page(*page, records).find("  <!-- 扩展 card 未定义生成方式 -->\n"), std::string::npos);
}

TEST_F(Extensions, FailingHookFailsTheRun) {
    record("card")->hook = [](const Brick&, int) -> std::string { throw TovaniError("TypeError: 返回值不是文字"); };
    BrickPtr page = make("page");
    add(page, "body", make("card"));
    try {
        generate_page(*page, records);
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
    const std::string text = generate_page(*make("page"), records);
    EXPECT_NE(text.find("border-radius: 8px; }\na\nb\n\n  </style>"), std::string::npos);
    EXPECT_NE(text.find("\n\nconst c = 1;\nconst e = 2;\n\n</script>"), std::string::npos);

    record("f-type")->css_fails = true;
    EXPECT_THROW(generate_page(*make("page"), records), GenerationError);
}

TEST_F(Extensions, ExtensionBricksOutsideElementSlotsAddNothing) {
    record("card")->hook = [](const Brick&, int) { return std::string("X"); };
    BrickPtr page = make("page");
    BrickPtr h1 = add(page, "body", make("h1", {{"text", "t"}}));
    h1->slots.at("style").push_back(make("card"));
    page->slots.at("onload").push_back(make("card"));
    const std::string text = generate_page(*page, records);
    EXPECT_NE(text.find("  <h1>t</h1>\n"), std::string::npos);
    EXPECT_NE(text.find("async () => {\n  // 什么也不做\n});"), std::string::npos);
}

}  // namespace
}  // namespace tovani
