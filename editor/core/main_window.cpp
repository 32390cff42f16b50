// The main window: toolbar, and the three panes of palette, stage and code.
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "editor/core/app.h"
#include "editor/core/callback_guard.h"
#include "editor/core/code_pane.h"
#include "editor/core/fonts.h"
#include "editor/core/widget_style.h"
#include "editor/core/wheel_redirect.h"
#include "editor/preview/right_pane.h"

namespace tovani {

namespace {

// One toolbar entry: the button text, the App command its click runs, and the spacing added before
// it; TOOLBAR lists the entries left to right.
struct ToolbarButton {
    const char* text;
    void (App::*command)();
    int gap_before;  // pixels between this button and the one before it
};

// Gaps are the sums of the buttons' own side margins (0 or 6 px).
const ToolbarButton TOOLBAR[] = {
    {"▶ 浏览器预览", &App::preview, 0},      {"💾 保存工程", &App::save_project, 6},
    {"📂 打开工程", &App::open_project, 6},  {"📤 导出网页", &App::export_html, 6},
    {"✨ 示例", &App::load_demo, 6},         {"🗑 清空", &App::clear, 6},
    {"💥 测试崩溃", &App::_test_crash, 12},  {"🧩 扩展", &App::_show_ext_manager, 12},
};

QLabel* pane_title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(QStringLiteral("微软雅黑"), 10, true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(6, 4, 6, 2);
    return label;
}

// Installs a vertical layout on `widget` with the given margins and no spacing; the outer window
// column and every pane are built from it.
QVBoxLayout* column(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

// A scrolling area that shows its content at its natural size, top-left,
// with a vertical scrollbar only.
QScrollArea* scrolling_canvas(const QColor& background, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content keeps its own size instead of being stretched to the viewport; the palette and
    // stage layouts fix that size with SetFixedSize.
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFocusPolicy(Qt::NoFocus);
    // The background goes on the viewport's palette, and auto-fill is needed for that Window
    // colour to be painted where no content lies.
    QPalette pal = area->viewport()->palette();
    pal.setColor(QPalette::Window, background);
    area->viewport()->setPalette(pal);
    area->viewport()->setAutoFillBackground(true);
    return area;
}

}  // namespace

// Builds the window's widgets under root and keeps those App uses later in its fields;
// palette_wheel_ and stage_wheel_ are installed as event filters here, so they must exist before
// this runs.
void App::_build_ui() {
    auto* central = new QWidget(root);
    root->setCentralWidget(central);
    auto* outer = column(central);

    // Toolbar.
    auto* toolbar = new QWidget(central);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(0);
    for (const auto& item : TOOLBAR) {
        if (item.gap_before) bar->addSpacing(item.gap_before);
        auto* button = new QPushButton(QString::fromUtf8(item.text), toolbar);
        const auto command = item.command;
        // The clicked flag is ignored; the stored member pointer is called on this App, so each
        // button runs its own entry's command.
        connect(button, &QPushButton::clicked, this, guarded([this, command](bool) { (this->*command)(); }));
        bar->addWidget(button);
    }
    bar->addSpacing(6);  // the right margin of the last button
    bar->addStretch(1);
    hint = new QLabel(QStringLiteral("支持本地/线上扩展加载"), toolbar);
    set_foreground(hint, QColor(QStringLiteral("#888")));
    bar->addWidget(hint);
    outer->addWidget(toolbar);

    // The three panes.
    auto* split_holder = new QWidget(central);
    auto* split_layout = column(split_holder, 6, 0, 6, 6);
    auto* split = new QSplitter(Qt::Horizontal, split_holder);
    split->setChildrenCollapsible(false);
    split_layout->addWidget(split);
    outer->addWidget(split_holder, 1);

    // Left: palette.
    auto* left = new QFrame(split);
    auto* left_layout = column(left);
    left_title = pane_title(QStringLiteral("积木库（可拖到中间）"), left);
    left_layout->addWidget(left_title);

    catbar = new QWidget(left);
    auto* cat_layout = new QHBoxLayout(catbar);
    cat_layout->setContentsMargins(4 + 2, 2, 4 + 2, 2);
    cat_layout->setSpacing(4);
    // Exclusive, so checking one category tab unchecks the others; _choose_category relies on this
    // when it checks a tab by name.
    cat_group = new QButtonGroup(this);
    cat_group->setExclusive(true);
    auto add_cat_button = [&](const QString& name) {
        auto* radio = new QRadioButton(name, catbar);
        cat_group->addButton(radio);
        cat_layout->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, guarded([this, name](bool) { _choose_category(name); }));
        return radio;
    };
    // One tab per category known at start-up; later categories get none.
    for (const auto& [name, colour] : CATS) {
        QRadioButton* radio = add_cat_button(QString::fromStdString(name));
        if (radio->text() == cat_var) radio->setChecked(true);
    }
    // The extension tab is made with the others but starts hidden; EXTENSION_CAT is the palette
    // tab of every extension type.
    cat_ext_btn = add_cat_button(QString::fromUtf8(EXTENSION_CAT));
    cat_ext_btn->hide();
    cat_layout->addStretch(1);
    left_layout->addWidget(catbar);

    palette_area = new QWidget(left);
    auto* pal_layout = column(palette_area, 4, 4, 4, 4);
    pal_canvas = scrolling_canvas(QColor(QStringLiteral("#f0f0f0")), palette_area);
    // No parent here: setWidget below hands it to the scroll area, which then owns it.
    palette = new QWidget();
    auto* palette_layout = column(palette, 2, 3, 2, 3);
    palette_layout->setSpacing(6);
    palette_layout->setSizeConstraint(QLayout::SetFixedSize);  // natural size, follows the labels
    pal_canvas->setWidget(palette);
    // Only the canvas's own background scrolls the palette.
    pal_canvas->viewport()->installEventFilter(palette_wheel_);
    // Wheel events aimed at the palette content meet this filter, apart from the viewport's
    // palette_wheel_.
    palette_wheel_sink_ = new WheelSink(this);
    palette->installEventFilter(palette_wheel_sink_);
    pal_layout->addWidget(pal_canvas);
    left_layout->addWidget(palette_area, 1);

    // Hidden at start; with stretch 1 like palette_area, it fills the pane below the tabs whenever
    // the palette area is hidden.
    ext_panel = new QFrame(left);
    ext_panel->hide();
    left_layout->addWidget(ext_panel, 1);

    // Middle: stage.
    auto* middle = new QFrame(split);
    auto* middle_layout = column(middle);
    middle_layout->addWidget(pane_title(QStringLiteral("拼接区（鼠标滚轮可上下滚动）"), middle));
    canvas = scrolling_canvas(QColor(QStringLiteral("#ececec")), middle);
    stage = new QWidget();
    auto* stage_layout = column(stage);
    stage_layout->setSizeConstraint(QLayout::SetFixedSize);
    canvas->setWidget(stage);
    // As in the palette, the stage's scrolling goes through stage_wheel_ on the viewport.
    canvas->viewport()->installEventFilter(stage_wheel_);
    middle_layout->addWidget(canvas, 1);

    // Right: the generated code, and the page live in the tab beside it.
    auto* right = new QFrame(split);
    auto* right_layout = column(right);
    right_layout->addWidget(pane_title(QStringLiteral("生成的代码（自动，不用管）"), right));
    right_pane = new RightPane(dialogs(), right);
    // code is the code view inside the right pane, not a widget of its own.
    code = right_pane->code();
    right_layout->addWidget(right_pane, 1);

    split->addWidget(left);
    split->addWidget(middle);
    split->addWidget(right);
    // On resize, extra width goes to palette, stage and code in the ratio 1 : 3 : 2.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);
    // The 12 px are split_holder's 6 px side margins; with 4 px handles, say, free_width is 1280 -
    // 12 - 8 = 1260 and the stage starts at 1260 - 210 - 380 = 670 px.
    const int free_width = 1280 - 12 - 2 * split->handleWidth();
    split->setSizes({210, free_width - 210 - 380, 380});
}

// Checks the tab whose text matches, then redraws the palette for the new cat_var; with no
// matching tab, the one checked before stays checked.
void App::_choose_category(const QString& category) {
    cat_var = category;
    for (QAbstractButton* button : cat_group->buttons())
        if (button->text() == category) button->setChecked(true);
    _render_palette();
}

}  // namespace tovani
