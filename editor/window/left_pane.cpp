/*
 * Holds the left pane's title over either the palette or the extension panel. `show_ext_manager`
 * toggles between them: the panel is built on first use, added below the palette with the same
 * stretch, and its back request calls the toggle again. The title label is renamed on each switch.
 */
#include "editor/window/left_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editor/views/extension_panel.h"
#include "editor/extensions/extensions.h"
#include "editor/ui/layouts.h"
#include "editor/window/extension_load.h"
#include "editor/views/palette_view.h"
#include "editor/window/pane_title.h"

namespace tovani {

namespace {
const QString PALETTE_TITLE = QStringLiteral("积木库（可拖到中间）");
const QString PANEL_TITLE = QStringLiteral("扩展市场");
}  // namespace

LeftPane::LeftPane(Document& doc, Extensions& extensions, Dialogs& dialogs, QWidget* parent)
    : QFrame(parent), extensions_(extensions), dialogs_(dialogs) {
    auto* layout = column(this);
    left_title_ = pane_title(PALETTE_TITLE, this);
    layout->addWidget(left_title_);
    palette_ = new PaletteView(doc, extensions.catalogue(), this);
    layout->addWidget(palette_, 1);
}

void LeftPane::show_ext_manager() {
    // A second press while the panel is shown goes back to the palette, which is the same path the
    // panel's back request takes.
    if (ext_panel_ && ext_panel_->isVisible()) {
        ext_panel_->hide();
        palette_->show();
        left_title_->setText(PALETTE_TITLE);
        return;
    }
    // Built once and kept; later switches only hide and show it, so it keeps its state between
    // visits.
    if (!ext_panel_) {
        ext_panel_ = new ExtensionPanel(extensions_, dialogs_, extension_loader(extensions_), window(), this);
        connect(ext_panel_, &ExtensionPanel::backRequested, this, &LeftPane::show_ext_manager);
        // The cast assumes the layout that `column` set on this frame is a QVBoxLayout; stretch 1
        // gives the panel the space the palette had.
        static_cast<QVBoxLayout*>(layout())->addWidget(ext_panel_, 1);
    }
    palette_->hide();
    ext_panel_->show();
    left_title_->setText(PANEL_TITLE);
    // The list is refreshed every time the panel is shown, so extensions loaded elsewhere appear.
    ext_panel_->refresh_list();
}

}  // namespace tovani
