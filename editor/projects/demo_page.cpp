/*
 * Builds the sample page into any brick builder and can turn it into project text. build_demo_tree
 * creates a `page` root, builds each child with make and with_children from the bottom up, and
 * attaches the pieces under the root's animations, functions and body slots. Every brick starts as
 * builder.create makes it from the catalogue. demo_project_text runs the same builder over a
 * temporary BrickStore and hands the result to project_text.
 */
#include "editor/projects/demo_page.h"

#include <utility>
#include <vector>

#include "editor/projects/project_file.h"

namespace tovani {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

}  // namespace

template <class Bricks>
BrickId build_demo_tree(BrickBuilder<Bricks>& builder, const Catalogue& catalogue) {
    // A catalogue brick with some of its values changed. Setting a property
    // the brick already holds keeps its place, so the catalogue order survives.
    const auto make = [&](const std::string& btype, const Values& values = {}) {
        const BrickId brick = builder.create(catalogue, btype);
        for (const auto& [key, value] : values) builder.set_prop(brick, key, value);
        return brick;
    };
    const auto with_children = [&](BrickId brick, const std::string& slot, const std::vector<BrickId>& children) {
        for (BrickId child : children) builder.append_child(brick, slot, child);
        return brick;
    };
    // The root is created first but filled last: each subtree is complete before append_child
    // hangs it under the root.
    const BrickId root = builder.create(catalogue, "page");

    // The use-anim on the heading below names the same fadeInUp, so the two strings are kept
    // equal.
    const BrickId anim = make("define-anim", {{"name", "fadeInUp"}, {"duration", "1"}});
    with_children(anim, "from", {make("opacity", {{"value", "0"}}), make("translateY", {{"value", "-30"}})});
    with_children(anim, "to", {make("opacity", {{"value", "100"}}), make("translateY", {{"value", "0"}})});
    builder.append_child(root, "animations", anim);

    const BrickId func = make("define-func", {{"name", "sayHi"}});
    with_children(func, "body", {make("alert", {{"text", "你好！这是自定义函数～"}})});
    builder.append_child(root, "functions", func);

    const BrickId heading = make("h1", {{"text", "v7 新功能演示"}});
    with_children(heading, "style", {make("use-anim", {{"name", "fadeInUp"}, {"duration", "1"}, {"loop", "1次"}})});
    builder.append_child(root, "body", heading);
    builder.append_child(root, "body", make("p", {{"text", "输入名字，点按钮试试看："}}));
    // The get-input on the button names this box by the same text, 名字框.
    builder.append_child(root, "body", make("input", {{"name", "名字框"}, {"placeholder", "输入你的名字"}}));
    const BrickId button = make("button", {{"text", "问好"}});
    with_children(button, "onclick",
                  {make("get-input", {{"name", "名字框"}, {"var", "分数"}}), make("alert", {{"text", "你好呀！"}})});
    builder.append_child(root, "body", button);

    return root;
}

// The template is defined only in this file, so these two instantiations are the builder kinds
// callers can link against: the plain store and its batch.
template BrickId build_demo_tree(BrickBuilder<BrickStore>&, const Catalogue&);
template BrickId build_demo_tree(BrickBuilder<BrickStore::Batch>&, const Catalogue&);

std::string demo_project_text(const Catalogue& catalogue) {
    // The store lives only for this call; the tree is dropped once its text is written.
    BrickStore store;
    BrickBuilder<BrickStore> builder(store);
    const BrickId root = build_demo_tree(builder, catalogue);
    return project_text(store, store.at(root));
}

}  // namespace tovani
