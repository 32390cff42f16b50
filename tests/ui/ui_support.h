#pragma once
// Helpers that find the editor's widgets the way a user sees them.

#include <string>
#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include "editor_harness.h"
#include "editor/views/palette_label.h"
#include "editor/views/palette_view.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"
#include "editor/window/left_pane.h"

namespace tovani::testing {

// An extension record with no texts and no hooks.
class PlainRecord : public ExtensionRecord {
public:
    std::optional<std::string> css() const override { return std::nullopt; }
    std::optional<std::string> js() const override { return std::nullopt; }
    bool has_generate() const override { return false; }
    std::string generate(const BrickReader&, const Brick&, int) const override { return {}; }
    bool has_html_template() const override { return false; }
    std::optional<std::string> fill_template(const Brick&) const override { return std::nullopt; }
};

// Puts the editor back to a fresh page, built-in catalogue, tab "结构", no boxes.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

QList<PaletteLabel*> palette_labels();
PaletteLabel* palette_label(const QString& text);

QList<CardFrame*> cards();
// The card whose own title is "  label  " (the first such card in drawing order).
CardFrame* card_titled(const QString& label);
QString card_title(CardFrame* card);
CardHead* card_head(CardFrame* card);
// Whether the card's head has the button "↑", "↓" or "✕"; clicking it with the mouse.
bool has_card_button(CardFrame* card, const QString& text);
void click_card_button(CardFrame* card, const QString& text);
void click_card_title(CardFrame* card);
// The editor next to the label cell `label` on the card itself.
QWidget* prop_editor(CardFrame* card, const QString& label);
// The slot frames of the card itself, in drawing order.
QList<SlotFrame*> slot_frames(CardFrame* card);
// Opens the card menu of `card` as a right click on its head does; the texts of its entries.
QStringList menu_of(CardFrame* card);
// Chooses the entry `text` of the open popup menu.
void choose_in_menu(const QString& text);
// Typing as a keyboard would, also for characters without a key code.
void type_text(QWidget* field, const QString& text);

// The id of child `i` of the page's body, as the body is now.
BrickId body_child(std::size_t i);
// A mixed page (mixed_page.h) of about `bricks` bricks, made in the document
// for replace_root.
DetachedSubtree doc_mixed_page(std::size_t bricks);
std::string page_html();

}  // namespace tovani::testing
