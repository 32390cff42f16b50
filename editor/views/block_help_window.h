#pragma once
// The window "这是什么？" of one block, from the card menu or the palette:
// what the block does and where it may go in a pupil's words, the HTML it
// makes, and "试一试", which adds it as a palette click does. An extension
// block shows its label and its category. The window does not hold the
// editor; Esc closes it.

#include <string>

#include <QDialog>

#include "editor/core/brick_props.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tovani {

class Document;

class BlockHelpWindow : public QDialog {
    Q_OBJECT

public:
    // The help of `btype`, its HTML made with `props` (a card's values) or
    // with the type's defaults.
    BlockHelpWindow(Document& doc, std::string btype, const BrickProps::Map* props, QWidget* parent);

    const std::string& btype() const { return btype_; }
    QLabel* words() const { return words_; }
    QPlainTextEdit* code() const { return code_; }
    QPushButton* try_button() const { return try_; }

private:
    Document& doc_;
    std::string btype_;
    QLabel* words_ = nullptr;
    QPlainTextEdit* code_ = nullptr;
    QPushButton* try_ = nullptr;
};

// Opens the help of `btype` over `parent`'s window, in place of one that is open.
BlockHelpWindow* show_block_help(Document& doc, const std::string& btype, const BrickProps::Map* props, QWidget* parent);

}  // namespace tovani
