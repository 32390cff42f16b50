/*
 * Builds the right pane, with a tab bar above a stacked widget that holds the code pane and the
 * live preview. Each view sits in a holder that gives it the same margins. The tab bar's index
 * drives the stack directly, so the order of the tabs must match the order in which pages go onto
 * the stack, as the Tab enum states. show_page hands one shared page to both views.
 */
#include "editor/window/right_pane.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "editor/views/code_pane.h"
#include "editor/ui/fonts.h"
#include "editor/preview/preview_view.h"

namespace tovani {
namespace {

// The code pane's margins, for both tabs.
QVBoxLayout* holder_layout(QWidget* holder) {
    auto* layout = new QVBoxLayout(holder);
    // Left 4, top 0, right 4, bottom 6.
    layout->setContentsMargins(4, 0, 4, 6);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

RightPane::RightPane(Dialogs& dialogs, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabs_ = new QTabBar(this);
    tabs_->setFont(ui_font(QStringLiteral("微软雅黑"), 9));
    tabs_->setDrawBase(false);
    // The tabs keep their text width; the stretch added to tab_row then pushes them to the left.
    tabs_->setExpanding(false);
    tabs_->addTab(QStringLiteral("代码"));
    tabs_->addTab(QStringLiteral("预览"));
    auto* tab_row = new QHBoxLayout();
    tab_row->setContentsMargins(4, 0, 4, 0);
    tab_row->addWidget(tabs_);
    tab_row->addStretch(1);
    layout->addLayout(tab_row);

    stack_ = new QStackedWidget(this);
    // Editable, but nothing ever reads it back.
    auto* code_holder = new QWidget(stack_);
    code_ = new CodePane(code_holder);
    holder_layout(code_holder)->addWidget(code_);
    auto* preview_holder = new QWidget(stack_);
    preview_ = new PreviewView(dialogs, preview_holder);
    holder_layout(preview_holder)->addWidget(preview_);
    // Code first and preview second, so stack index 0 is CodeTab and 1 is PreviewTab; any other
    // order would show the wrong page for a tab.
    stack_->addWidget(code_holder);
    stack_->addWidget(preview_holder);
    layout->addWidget(stack_, 1);

    // Both are set before the connection is made, so the tab and the page agree from the start.
    tabs_->setCurrentIndex(CodeTab);
    stack_->setCurrentIndex(CodeTab);
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
}

void RightPane::show_page(const std::shared_ptr<const std::string>& html) {
    // Both views take the same shared_ptr, so the one page string is shared between them.
    code_->show_page(html);
    preview_->show_page(html);
}

}  // namespace tovani
