#include "panel_support.h"

#include <QFrame>
#include <QRadioButton>

#include "editor/core/catalogue.h"
#include "editor/extensions/extension_fetch.h"

namespace tovani::testing {

ExtensionPanel& panel() { return ExtensionPanel::of(app()); }

void PanelTest::SetUp() {
    if (app().ext_panel->isVisible()) app()._show_ext_manager();
    app().extensions.clear();
    reset_catalogue();
    app().cat_ext_btn->hide();
    app().tree.clear_to_new_page();
    app()._choose_category(QStringLiteral("结构"));
    app()._refresh();
    panel().set_budgets(default_extension_budgets());
    panel().set_fetch_timeout_ms(FETCH_TIMEOUT_MS);
    dialogs() = ScriptedDialogs();
    settle();
}

void PanelTest::TearDown() { settle(); }

}  // namespace tovani::testing

int main(int argc, char** argv) { tovani::testing::run_editor_tests(argc, argv); }
