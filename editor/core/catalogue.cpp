/*
 * Defines the editor's block catalogue: built-in block types with their properties and slots,
 * per-type starting values, category colours and the choice lists for property kinds. The
 * built-ins are made once into function-local statics and copied into each Catalogue. A catalogue
 * can take extension types on top with add_type and drop them with remove_type or remove_types,
 * neither of which touches a built-in. Each change ends in changed(), which calls the listener at
 * once or, inside a ChangeBatch, once when the outermost batch ends.
 */
#include "editor/core/catalogue.h"

#include <algorithm>

#include "editor/core/errors.h"

#ifndef TOVANI_DEFAULT_LINK_URL
#error "TOVANI_DEFAULT_LINK_URL is a build setting"
#endif

namespace tovani {

// The default URLs come from build settings; the check above stops the build when the link one is
// not defined.
const std::string DEFAULT_LINK_URL = TOVANI_DEFAULT_LINK_URL;
const std::string DEFAULT_IMAGE_URL = TOVANI_DEFAULT_IMAGE_URL;
const std::string DEFAULT_VIDEO_URL = TOVANI_DEFAULT_VIDEO_URL;

// Linear search over the slot's allowed categories; only an exact match counts.
bool SlotDef::allows(std::string_view category) const {
    return std::find(allowed.begin(), allowed.end(), category) != allowed.end();
}

// The first slot with that name, searched in declaration order, or nullptr.
const SlotDef* BlockDef::slot(std::string_view name) const {
    for (const auto& s : slots)
        if (s.name == name) return &s;
    return nullptr;
}

// Two action slots, for the mouse moving onto and off an element; element_slots puts them after
// the appearance slot.
std::vector<SlotDef> hover_slots() {
    return {{"hover", "鼠标移上去", {"动作"}}, {"leave", "鼠标离开", {"动作"}}};
}

namespace {

// The appearance slot takes only style bricks.
const SlotDef kStyleSlot{"style", "外观", {"样式"}};

// A structure element: its own slots, then the appearance slot, then the two
// mouse-event slots when it takes them.
std::vector<SlotDef> element_slots(std::vector<SlotDef> own, bool style, bool hover) {
    // The order is fixed: own slots, then style, then hover and leave. For a button that gives
    // onclick, style, hover, leave.
    if (style) own.push_back(kStyleSlot);
    if (hover)
        for (auto& s : hover_slots()) own.push_back(std::move(s));
    return own;
}

// A container's body takes structure bricks only; page defines its own body slot with a different
// label.
const SlotDef kBody{"body", "里面放", {"结构"}};

// Each entry gives category, label, a property list of key, label and kind, then a slot list of
// name, label and allowed categories. br and option take no slots, and tr's only slot is cells,
// with no appearance or mouse slots.
IndexedOrderedMap<BlockDef> make_builtin_blocks() {
    IndexedOrderedMap<BlockDef> b;
    // Structure.
    b.set("page", {"结构", "我的页面", {{"bgcolor", "背景颜色", "color"}, {"bgimage", "背景图片", "url"}},
                   {{"body", "页面里放", {"结构"}},
                    {"onload", "打开页面时", {"动作"}},
                    {"animations", "动画定义", {"动画"}},
                    {"functions", "函数定义", {"函数"}}}});
    b.set("div", {"结构", "方框", {}, element_slots({kBody}, true, true)});
    b.set("section", {"结构", "区块", {}, element_slots({kBody}, true, true)});
    b.set("h1", {"结构", "大标题", {{"text", "文字", "text"}}, element_slots({}, true, true)});
    b.set("h2", {"结构", "中标题", {{"text", "文字", "text"}}, element_slots({}, true, true)});
    b.set("h3", {"结构", "小标题", {{"text", "文字", "text"}}, element_slots({}, true, true)});
    b.set("p", {"结构", "段落", {{"text", "文字", "text"}}, element_slots({}, true, true)});
    b.set("span", {"结构", "小字", {{"text", "文字", "text"}}, element_slots({}, true, true)});
    b.set("a", {"结构", "链接", {{"text", "文字", "text"}, {"href", "网址", "url"}}, element_slots({}, true, true)});
    b.set("img", {"结构", "图片", {{"src", "图片地址", "url"}, {"alt", "说明", "text"}}, element_slots({}, true, false)});
    b.set("input", {"结构", "输入框", {{"placeholder", "提示文字", "text"}, {"name", "名字", "text"}},
                    element_slots({}, true, false)});
    b.set("button", {"结构", "按钮", {{"text", "按钮文字", "text"}},
                     element_slots({{"onclick", "点我之后", {"动作"}}}, true, true)});
    b.set("br", {"结构", "换行", {}, {}});
    b.set("hr", {"结构", "分割线", {}, element_slots({}, true, false)});
    b.set("ul", {"结构", "列表", {}, element_slots({{"items", "项目", {"结构"}}}, true, false)});
    b.set("li", {"结构", "列表项", {{"text", "文字", "text"}}, element_slots({}, true, false)});
    b.set("table", {"结构", "表格", {}, element_slots({{"rows", "行", {"结构"}}}, true, false)});
    b.set("tr", {"结构", "表格行", {}, {{"cells", "单元格", {"结构"}}}});
    b.set("td", {"结构", "单元格", {{"text", "文字", "text"}}, element_slots({}, true, false)});
    b.set("video", {"结构", "视频", {{"src", "视频地址", "url"}}, element_slots({}, true, false)});
    b.set("select", {"结构", "下拉选择", {}, element_slots({{"options", "选项", {"结构"}}}, true, false)});
    b.set("option", {"结构", "选项", {{"text", "文字", "text"}}, {}});
    // Style.
    b.set("text-color", {"样式", "文字颜色", {{"color", "颜色", "color"}}, {}});
    b.set("bg-color", {"样式", "背景颜色", {{"color", "颜色", "color"}}, {}});
    b.set("font-size", {"样式", "文字大小", {{"size", "大小", "fontsize"}}, {}});
    b.set("radius", {"样式", "圆角", {{"size", "圆角", "radius"}}, {}});
    b.set("center", {"样式", "居中", {}, {}});
    b.set("bold", {"样式", "加粗", {}, {}});
    b.set("opacity", {"样式", "透明度", {{"value", "0-100", "number"}}, {}});
    b.set("rotate", {"样式", "旋转角度", {{"value", "度", "number"}}, {}});
    b.set("scale", {"样式", "缩放倍数", {{"value", "倍", "number"}}, {}});
    b.set("translateX", {"样式", "左右移动", {{"value", "像素", "number"}}, {}});
    b.set("translateY", {"样式", "上下移动", {{"value", "像素", "number"}}, {}});
    b.set("use-anim", {"样式", "应用动画",
                       {{"name", "动画", "animname"}, {"duration", "秒", "number"}, {"loop", "循环", "yesno"}}, {}});
    // Action.
    b.set("alert", {"动作", "弹窗", {{"text", "说什么", "text"}}, {}});
    b.set("goto", {"动作", "打开网页", {{"url", "网址", "url"}}, {}});
    b.set("wait", {"动作", "等一下", {{"seconds", "几秒", "number"}}, {}});
    b.set("set-text", {"动作", "改自己文字", {{"text", "改成", "text"}}, {}});
    b.set("set-color", {"动作", "改自己颜色", {{"color", "改成", "color"}}, {}});
    // repeat and if hold action slots, so actions nest inside actions.
    b.set("repeat", {"动作", "重复", {{"times", "几次", "number"}}, {{"body", "做什么", {"动作"}}}});
    b.set("set-var", {"动作", "设变量", {{"name", "变量", "varname"}, {"value", "等于", "text"}}, {}});
    b.set("add-var", {"动作", "变量加", {{"name", "变量", "varname"}, {"value", "加多少", "number"}}, {}});
    b.set("get-input", {"动作", "读取输入框", {{"name", "输入框", "inputname"}, {"var", "存到", "varname"}}, {}});
    b.set("random", {"动作", "随机数",
                     {{"var", "存到", "varname"}, {"min", "最小", "number"}, {"max", "最大", "number"}}, {}});
    b.set("if", {"动作", "如果…那么", {{"var", "变量", "varname"}, {"op", "比较", "op"}, {"value", "值", "text"}},
                 {{"then", "那么", {"动作"}}, {"else", "否则", {"动作"}}}});
    b.set("call-func", {"动作", "调用函数", {{"name", "函数", "funcname"}}, {}});
    // Animation and function.
    b.set("define-anim", {"动画", "定义动画", {{"name", "动画名", "text"}, {"duration", "几秒", "number"}},
                          {{"from", "起始样子", {"样式"}}, {"to", "结束样子", {"样式"}}}});
    // define-anim and define-func each have a category of their own, which only the page's
    // animations and functions slots accept.
    b.set("define-func", {"函数", "定义函数", {{"name", "函数名", "text"}}, {{"body", "做什么", {"动作"}}}});
    return b;
}

// Starting property values per type; a type with no entry here, such as div or center, gets
// nullptr from defaults(). Several defaults name each other: use-anim's fadeIn and call-func's
// sayHi are the names define-anim and define-func start with, and get-input starts with the
// input's own default name.
std::map<std::string, TypeDefaults, std::less<>> make_builtin_defaults() {
    return {
        {"page", {{"bgcolor", "#ffffff"}, {"bgimage", ""}}},
        {"h1", {{"text", "大标题"}}},
        {"h2", {{"text", "中标题"}}},
        {"h3", {{"text", "小标题"}}},
        {"p", {{"text", "这是一段文字"}}},
        {"span", {{"text", "小字"}}},
        {"a", {{"text", "点我"}, {"href", DEFAULT_LINK_URL}}},
        {"img", {{"src", DEFAULT_IMAGE_URL}, {"alt", "图片"}}},
        {"input", {{"placeholder", "请输入..."}, {"name", "输入框1"}}},
        {"button", {{"text", "点我"}}},
        {"li", {{"text", "列表项"}}},
        {"td", {{"text", "单元格"}}},
        {"video", {{"src", DEFAULT_VIDEO_URL}}},
        {"option", {{"text", "选项"}}},
        {"opacity", {{"value", "100"}}},
        {"rotate", {{"value", "0"}}},
        {"scale", {{"value", "1"}}},
        {"translateX", {{"value", "0"}}},
        {"translateY", {{"value", "0"}}},
        {"use-anim", {{"name", "fadeIn"}, {"duration", "1"}, {"loop", "无限"}}},
        {"alert", {{"text", "你好呀！"}}},
        {"goto", {{"url", DEFAULT_LINK_URL}}},
        {"wait", {{"seconds", "1"}}},
        {"set-text", {{"text", "被点了！"}}},
        {"set-color", {{"color", "#E74C3C"}}},
        {"repeat", {{"times", "3"}}},
        {"set-var", {{"name", "分数"}, {"value", "0"}}},
        {"add-var", {{"name", "分数"}, {"value", "1"}}},
        {"get-input", {{"name", "输入框1"}, {"var", "分数"}}},
        {"random", {{"var", "分数"}, {"min", "1"}, {"max", "100"}}},
        {"if", {{"var", "分数"}, {"op", ">"}, {"value", "5"}}},
        {"call-func", {{"name", "sayHi"}}},
        {"define-anim", {{"name", "fadeIn"}, {"duration", "1"}}},
        {"define-func", {{"name", "sayHi"}}},
    };
}

// Category colours, in the order the categories are listed; add_type appends an extension category
// after these.
NamedValues builtin_cats() {
    return {{"结构", "#4C97FF"}, {"样式", "#FF8C00"}, {"动作", "#CF63CF"}, {"动画", "#4CBF4C"}, {"函数", "#E67E22"}};
}

}  // namespace

// A starting value for each property kind; animname and funcname start empty, and yesno starts at
// the first entry of LOOPOPTS.
const std::map<std::string, std::string> KIND_DEFAULT = {
    {"text", "文字"},     {"url", "https://"},  {"number", "1"},   {"color", "#3498DB"},
    {"fontsize", "18px"}, {"radius", "6px"},    {"op", ">"},       {"varname", "分数"},
    {"animname", ""},     {"funcname", ""},     {"yesno", "无限"}, {"inputname", "输入框1"},
};

const NamedValues PALETTE = {
    {"红", "#E74C3C"}, {"橙", "#E67E22"}, {"黄", "#F1C40F"}, {"绿", "#2ECC71"}, {"蓝", "#3498DB"},
    {"紫", "#9B59B6"}, {"粉", "#E91E63"}, {"黑", "#2C3E50"}, {"白", "#FFFFFF"}, {"灰", "#95A5A6"},
};
const NamedValues FONTSIZES = {{"小", "14px"}, {"中", "18px"}, {"大", "24px"}, {"超大", "32px"}};
const NamedValues RADII = {{"无", "0"}, {"小", "6px"}, {"中", "12px"}, {"大", "24px"}, {"圆", "999px"}};
// Labels mapped to comparison operators; the if block's default op, >, is one of them.
const NamedValues OPS = {{"等于", "=="}, {"大于", ">"}, {"小于", "<"}, {"不等于", "!="}};
const std::vector<std::string> VARNAMES = {"分数", "生命", "金币", "等级", "次数"};
const std::vector<std::string> LOOPOPTS = {"无限", "1次"};
// Names the same nine types that make_builtin_blocks gives hover and leave slots.
const std::set<std::string> HOVER_TAGS = {"a", "p", "h1", "h2", "h3", "div", "span", "button", "section"};

namespace {

// The built-in types, made once and never changed.
const IndexedOrderedMap<BlockDef>& builtin_blocks() {
    // Built on first use; a function-local static is initialised once, even with several threads,
    // and nothing writes to it afterwards.
    static const IndexedOrderedMap<BlockDef> blocks = make_builtin_blocks();
    return blocks;
}

const std::map<std::string, TypeDefaults, std::less<>>& builtin_defaults() {
    static const std::map<std::string, TypeDefaults, std::less<>> defaults = make_builtin_defaults();
    return defaults;
}

}  // namespace

// Looks only at built-in types, not at types a Catalogue has added.
const BlockDef* find_builtin_block(std::string_view btype) { return builtin_blocks().find(btype); }

// Each catalogue starts from its own copies of the built-ins, so a type added to one catalogue
// reaches neither another catalogue nor the statics; cat_color_ indexes cats_ by name.
Catalogue::Catalogue() : blocks_(builtin_blocks()), cats_(builtin_cats()), defaults_(builtin_defaults()) {
    for (const auto& [name, colour] : cats_) cat_color_.emplace(name, colour);
}

// nullptr for any type with no defaults entry, built-in or added.
const TypeDefaults* Catalogue::defaults(std::string_view btype) const {
    auto it = defaults_.find(btype);
    return it == defaults_.end() ? nullptr : &it->second;
}

// Unknown categories get EXTENSION_CAT_COLOR, held in a static so the returned reference stays
// valid after the call.
const std::string& Catalogue::category_colour(std::string_view category) const {
    static const std::string kGrey = EXTENSION_CAT_COLOR;
    auto it = cat_color_.find(category);
    return it == cat_color_.end() ? kGrey : it->second;
}

// Types of one category, in blocks_ order; page is left out although it is a structure type, so it
// is never listed.
std::vector<std::string> Catalogue::types_in_category(std::string_view category) const {
    std::vector<std::string> out;
    for (const auto& [btype, def] : blocks_)
        if (btype != "page" && def.cat == category) out.push_back(btype);
    return out;
}

const ExtensionRecord* Catalogue::extension_record(std::string_view btype) const {
    const auto* record = records_.find(btype);
    return record ? record->get() : nullptr;
}

// A name already taken, built-in or added, throws before anything changes. A new category gets the
// extension colour in both cats_ and the lookup, so the category list and category_colour agree.
// The defaults replace any stored for that name before, and the record is kept only when one is
// given.
void Catalogue::add_type(const std::string& btype, BlockDef def, TypeDefaults defaults,
                         std::shared_ptr<const ExtensionRecord> record) {
    if (blocks_.contains(btype)) throw TovaniError("积木类型已存在：" + btype);
    if (!cat_color_.contains(def.cat)) {
        cats_.emplace_back(def.cat, EXTENSION_CAT_COLOR);
        cat_color_.emplace(def.cat, EXTENSION_CAT_COLOR);
    }
    blocks_.append_absent(btype, std::move(def));
    defaults_[btype] = std::move(defaults);
    if (record) records_.set(btype, std::move(record));
    changed();
}

// Built-ins and unknown names give false with nothing changed; otherwise the record, the
// definition and the defaults all go, and the listener is told.
bool Catalogue::remove_type(std::string_view btype) {
    if (builtin_blocks().contains(btype) || !blocks_.contains(btype)) return false;
    records_.erase(btype);
    blocks_.erase(btype);
    if (auto it = defaults_.find(btype); it != defaults_.end()) defaults_.erase(it);
    changed();
    return true;
}

// gone holds views into `btypes`, which outlives the call; being a set, a name given twice counts
// once. Built-ins are dropped before anything is erased. The count is of definitions erased, so
// unknown names add nothing, and a count of 0 reports no change.
std::size_t Catalogue::remove_types(const std::vector<std::string>& btypes) {
    std::set<std::string_view> gone;
    for (const std::string& btype : btypes)
        if (!builtin_blocks().contains(btype)) gone.insert(btype);
    const auto named = [&gone](const std::string& btype) { return gone.contains(btype); };
    records_.erase_keys_if(named);
    const std::size_t removed = blocks_.erase_keys_if(named);
    for (std::string_view btype : gone)
        if (auto it = defaults_.find(btype); it != defaults_.end()) defaults_.erase(it);
    if (removed > 0) changed();
    return removed;
}

// Inside a ChangeBatch the change is only noted, and the listener runs once when the outermost
// batch ends.
void Catalogue::changed() {
    if (batch_depth_ > 0) {
        change_pending_ = true;
        return;
    }
    if (on_change_) on_change_();
}

// Only the destructor that brings the depth to 0 fires, and only when a change was noted; the flag
// is cleared before the listener runs, so the next batch starts clear even when the listener
// throws.
Catalogue::ChangeBatch::~ChangeBatch() {
    if (--catalogue_.batch_depth_ > 0 || !catalogue_.change_pending_) return;
    catalogue_.change_pending_ = false;
    // A listener that throws out of a destructor would end the program.
    try {
        if (catalogue_.on_change_) catalogue_.on_change_();
    } catch (...) {
    }
}

}  // namespace tovani
