#include "editor/projects/demo_page.h"

#include <utility>
#include <vector>

namespace tovani {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// A catalogue brick with some of its values changed. Setting a property the
// brick already holds keeps its place, so the catalogue order survives.
BrickPtr make(const Catalogue& catalogue, const std::string& btype, const Values& values = {}) {
    BrickPtr brick = Brick::create(catalogue, btype);
    for (const auto& [key, value] : values) brick->props.set(key, value);
    return brick;
}

BrickPtr with_children(BrickPtr brick, const std::string& slot, std::vector<BrickPtr> children) {
    for (auto& child : children) brick->append_child(slot, std::move(child));
    return brick;
}

}  // namespace

void add_demo(Brick& root, BrickPtr brick, const std::string& slot) {
    root.append_child(slot, std::move(brick));
}

BrickPtr build_demo_tree(const Catalogue& catalogue) {
    const auto make = [&catalogue](const std::string& btype, const Values& values = {}) {
        return tovani::make(catalogue, btype, values);
    };
    BrickPtr root = Brick::create(catalogue, "page");

    BrickPtr anim = make("define-anim", {{"name", "fadeInUp"}, {"duration", "1"}});
    with_children(anim, "from", {make("opacity", {{"value", "0"}}), make("translateY", {{"value", "-30"}})});
    with_children(anim, "to", {make("opacity", {{"value", "100"}}), make("translateY", {{"value", "0"}})});
    add_demo(*root, anim, "animations");

    BrickPtr func = make("define-func", {{"name", "sayHi"}});
    with_children(func, "body", {make("alert", {{"text", "你好！这是自定义函数～"}})});
    add_demo(*root, func, "functions");

    BrickPtr heading = make("h1", {{"text", "v7 新功能演示"}});
    with_children(heading, "style", {make("use-anim", {{"name", "fadeInUp"}, {"duration", "1"}, {"loop", "1次"}})});
    add_demo(*root, heading, "body");
    add_demo(*root, make("p", {{"text", "输入名字，点按钮试试看："}}), "body");
    add_demo(*root, make("input", {{"name", "名字框"}, {"placeholder", "输入你的名字"}}), "body");
    BrickPtr button = make("button", {{"text", "问好"}});
    with_children(button, "onclick",
                  {make("get-input", {{"name", "名字框"}, {"var", "分数"}}), make("alert", {{"text", "你好呀！"}})});
    add_demo(*root, button, "body");

    return root;
}

}  // namespace tovani
