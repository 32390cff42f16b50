/*
 * Holds a fixed table of help texts, one row per block type, and looks rows up by type name.
 * block_help scans the table from the start and returns a pointer into it, so the pointer stays
 * valid for the whole run. block_help_rows exposes the same table as a span, in the table's order.
 */
#include "editor/core/block_help.h"

#include <algorithm>
#include <iterator>

namespace tovani {

namespace {

// Shared placement texts for three families whose rows all say the same thing about where they may
// go. Each row points at one of these rather than carrying its own sentence, so editing one
// constant changes every row that uses it.
constexpr std::string_view IN_ELEMENT = "放在页面、方框或区块里。";
constexpr std::string_view IN_LOOKS = "它是样式积木，放进别的积木的「外观」里，就管那块积木的样子。";
constexpr std::string_view IN_ACTIONS = "它是动作积木，放进「点我之后」「打开页面时」「鼠标移上去」这样的地方，到时候才会做。";

// Each row is the type name, what the block does, and where it may go. The views refer to string
// literals, so no row owns storage. A type listed twice would only ever yield its first row,
// because lookup stops at the first match.
constexpr BlockHelp ROWS[] = {
    {"page", "整个网页就是这块积木：它管网页的背景颜色和背景图片。", "它一直在最外面，别的积木都放在它里面。"},
    {"div", "一个方方的盒子，可以把几块积木装在一起，一起加样式。", "放在页面、方框或区块里；里面还能再放结构积木。"},
    {"section", "网页上的一大块内容，比如「关于我」那一部分。", "放在页面或方框里；里面可以放标题、段落这些积木。"},
    {"h1", "最大、最醒目的标题，一般放在网页的最上面。", IN_ELEMENT},
    {"h2", "比大标题小一号的标题，用来给网页的每一部分起名字。", IN_ELEMENT},
    {"h3", "更小的标题，适合给一小段内容起名字。", IN_ELEMENT},
    {"p", "一段普通的文字，写下你想说的话。", IN_ELEMENT},
    {"span", "一小段文字，不会自己换行，适合放在别的文字旁边。", IN_ELEMENT},
    {"a", "一段可以点的文字，点一下就会打开你填的网址。", IN_ELEMENT},
    {"img", "在网页上显示一张图片：填上图片的地址，或者选电脑里的一张图片。", IN_ELEMENT},
    {"input", "一个可以打字的小框，看网页的人可以在里面输入内容。", "放在页面、方框或区块里；用「读取输入框」可以读出里面的字。"},
    {"button", "一个可以点的按钮。把动作积木放进「点我之后」，点一下就会做这些事。", IN_ELEMENT},
    {"br", "让后面的内容从新的一行开始。", IN_ELEMENT},
    {"hr", "画一条横线，把网页分成上下两部分。", IN_ELEMENT},
    {"ul", "一串带小圆点的列表，里面放列表项。", IN_ELEMENT},
    {"li", "列表里的一行。", "要放在「列表」的「项目」里，不然卡片上会提醒你。"},
    {"table", "一个有行有列的表格，里面放表格行。", IN_ELEMENT},
    {"tr", "表格里的一行，里面放单元格。", "要放在「表格」的「行」里，不然卡片上会提醒你。"},
    {"td", "表格里的一个小格子，可以写上文字。", "要放在「表格行」的「单元格」里，不然卡片上会提醒你。"},
    {"video", "在网页上放一段视频，看的人可以点播放。", IN_ELEMENT},
    {"select", "一个点开以后会出现几个选项的小框，让人从里面选一个。", IN_ELEMENT},
    {"option", "下拉选择里的一个选项。", "要放在「下拉选择」的「选项」里，不然卡片上会提醒你。"},
    {"text-color", "把文字变成你选的颜色。", IN_LOOKS},
    {"bg-color", "给积木涂上一层背景颜色。", IN_LOOKS},
    {"font-size", "让文字变大或者变小。", IN_LOOKS},
    {"radius", "让方方的角变圆。", IN_LOOKS},
    {"center", "让里面的内容排在正中间。", IN_LOOKS},
    {"bold", "让文字变粗，更显眼。", IN_LOOKS},
    {"opacity", "让积木变透明：100 是完全看得见，0 是完全看不见。", IN_LOOKS},
    {"rotate", "让积木转一个角度，比如 90 度。", IN_LOOKS},
    {"scale", "把积木放大或缩小：2 就是放大两倍，0.5 是缩小一半。", IN_LOOKS},
    {"translateX", "把积木往右挪几个像素，写负数就往左挪。", IN_LOOKS},
    {"translateY", "把积木往下挪几个像素，写负数就往上挪。", IN_LOOKS},
    {"use-anim", "让积木动起来，用的是「定义动画」里做好的动画。", IN_LOOKS},
    {"alert", "弹出一个小窗口，显示你写的话。", IN_ACTIONS},
    {"goto", "打开另一个网页。", IN_ACTIONS},
    {"wait", "先停几秒，再做后面的动作。", IN_ACTIONS},
    {"set-text", "把自己的文字换成新的文字，比如按钮被点以后换个说法。", IN_ACTIONS},
    {"set-color", "把自己的文字换成新的颜色。", IN_ACTIONS},
    {"repeat", "把「做什么」里的动作做好几遍。", IN_ACTIONS},
    {"set-var", "让网页记住一个数或一段字：给变量（比如「分数」）一个值。", IN_ACTIONS},
    {"add-var", "让变量加上一个数，比如每点一下，分数加 1。", IN_ACTIONS},
    {"get-input", "把输入框里别人打的字存进变量里。", IN_ACTIONS},
    {"random", "在最小和最大之间随便挑一个数，存进变量里。", IN_ACTIONS},
    {"if", "先比一比变量：比对了就做「那么」里的动作，不对就做「否则」里的。", IN_ACTIONS},
    {"call-func", "把「定义函数」里放好的那些动作做一遍。", IN_ACTIONS},
    {"define-anim", "做一个动画：积木从「起始样子」慢慢变成「结束样子」。",
     "放在页面的「动画定义」里，再用「应用动画」让积木动起来。"},
    {"define-func", "把几块动作积木打包起个名字，以后用「调用函数」就能一起做。", "放在页面的「函数定义」里。"},
};

}  // namespace

// Linear search over a few dozen rows, with an exact, case-sensitive comparison, so "H1" finds
// nothing. An unknown or empty name gives nullptr, which callers must check before using the
// result.
const BlockHelp* block_help(std::string_view btype) {
    const auto at = std::find_if(std::begin(ROWS), std::end(ROWS), [&](const BlockHelp& row) { return row.btype == btype; });
    return at == std::end(ROWS) ? nullptr : at;
}

// The span covers the whole array, and its size never changes at run time.
std::span<const BlockHelp> block_help_rows() { return ROWS; }

}  // namespace tovani
