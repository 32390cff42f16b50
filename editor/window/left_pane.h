#pragma once
// The left pane: its title, and either the palette or the extension panel
// ("🧩 扩展" switches between them). The panel is built on first use.

#include <QFrame>

class QLabel;

namespace tovani {

class Dialogs;
class Document;
class ExtensionPanel;
class Extensions;
class PaletteView;

class LeftPane : public QFrame {
    Q_OBJECT

public:
    LeftPane(Document& doc, Extensions& extensions, Dialogs& dialogs, QWidget* parent);

    // Shows the extension panel, or the palette again when the panel is shown.
    void show_ext_manager();

    QLabel* left_title() const { return left_title_; }
    PaletteView* palette_view() const { return palette_; }
    // Null until the panel is first shown.
    ExtensionPanel* ext_panel() const { return ext_panel_; }

private:
    Extensions& extensions_;
    Dialogs& dialogs_;
    QLabel* left_title_ = nullptr;
    PaletteView* palette_ = nullptr;
    ExtensionPanel* ext_panel_ = nullptr;
};

}  // namespace tovani
