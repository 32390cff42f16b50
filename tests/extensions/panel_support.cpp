/*
 * Shares the setup of the panel tests: panel finds the window's extension panel and builds it on
 * first use, and SetUp puts the page, catalogue, palette, budgets, fetch timeout and scripted
 * dialogs back before each test.
 */
#include "panel_support.h"

#include <QFrame>
#include <QRadioButton>

#include "editor/core/catalogue.h"
#include "editor/extensions/extension_fetch.h"

#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {

ExtensionPanel& panel() {
    // The panel is built the first time it is shown; the palette comes back after.
    if (!win().left_pane()->ext_panel()) {
        // The first call builds and shows the panel; the second switches back to the palette.
        win().show_ext_manager();
        win().show_ext_manager();
    }
    return *win().left_pane()->ext_panel();
}

void PanelTest::SetUp() {
    // A test that left the panel open would otherwise start with the palette hidden.
    if (panel().isVisible()) win().show_ext_manager();
    remove_added_types(catalogue());
    palette_view()->extension_tab()->hide();
    doc().start_fresh();
    palette_view()->choose_category(QStringLiteral("结构"));
    win().stage_view()->refresh();
    win().extensions().registry().set_budgets(default_extension_budgets());
    panel().set_fetch_timeout_ms(FETCH_TIMEOUT_MS);
    dialogs() = ScriptedDialogs();
    // Queued events from the resets finish before the test begins.
    settle();
}

void PanelTest::TearDown() { settle(); }

}  // namespace tovani::testing

int main(int argc, char** argv) { tovani::testing::run_editor_tests(argc, argv); }
