/*
 * Builds the "这是什么？" dialog of one block type. It shows a title tinted in its category colour and
 * the explaining sentences. It also shows the HTML that brick_sample_html makes, or the generation
 * error in the same box, and a 试一试 button that adds the type through the Document. show_block_help
 * parents the dialog to the top-level window and closes any help dialog already open there first.
 * The dialog deletes itself when closed.
 */
#include "editor/views/block_help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/core/block_help.h"
#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/generator/brick_sample.h"
#include "editor/generator/generation_error.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/fonts.h"

namespace tovani {

namespace {

// Passes the length explicitly, because a string_view need not end in a null.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The sentences of the window: the table's for a built-in block, the label
// and category for one an extension brought.
QString words_of(const std::string& btype, const BlockDef* def) {
    // The built-in help table comes first. Without a table entry or a catalogue definition, the
    // window says the block is gone from the library.
    if (const BlockHelp* help = block_help(btype)) return qs(help->what) + QStringLiteral("\n") + qs(help->where);
    if (!def) return QStringLiteral("积木库里已经没有这种积木了。");
    return QStringLiteral("「%1」是扩展加进来的积木，属于「%2」类。它生成什么代码由扩展决定：加到页面上，右边的代码里就能看到。")
        .arg(qs(def->label), qs(def->cat));
}

}  // namespace

BlockHelpWindow::BlockHelpWindow(Document& doc, std::string btype, const BrickProps::Map* props, QWidget* parent)
    : QDialog(parent), doc_(doc), btype_(std::move(btype)) {
    // The dialog frees itself on close, so neither show_block_help nor its caller has to own it.
    setAttribute(Qt::WA_DeleteOnClose);
    const BlockDef* def = doc_.catalogue().find(btype_);
    // A type missing from the catalogue is titled by its raw type name.
    const QString label = def ? qs(def->label) : qs(btype_);
    setWindowTitle(QStringLiteral("这是什么？— ") + label);
    setAccessibleName(QStringLiteral("这是什么？"));
    resize(460, 380);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(label, this);
    title->setFont(ui_font(QStringLiteral("微软雅黑"), 14, true));
    if (def) {
        const QString colour = qs(doc_.catalogue().category_colour(def->cat));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        title->setTextFormat(Qt::RichText);
        // The label is HTML-escaped before being mixed into rich text, so markup characters in it
        // show literally. The category follows in small grey.
        title->setText(label.toHtmlEscaped() + QStringLiteral("　<span style=\"color:#888; font-size:small\">%1</span>")
                                                   .arg(qs(def->cat).toHtmlEscaped()));
    }
    layout->addWidget(title);

    words_ = new QLabel(words_of(btype_, def), this);
    words_->setWordWrap(true);
    words_->setAccessibleName(QStringLiteral("说明"));
    words_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(words_);

    // Extension blocks make their HTML in the extension's host; built-in ones here.
    std::string html;
    QString failure;
    try {
        // Only GenerationError is caught and turned into a message in the code box; any other
        // exception leaves the constructor.
        html = brick_sample_html(btype_, props);
    } catch (const GenerationError& error) {
        failure = QStringLiteral("这块积木的代码现在生成不出来：") + QString::fromUtf8(error.what());
    }
    // No HTML and no error means no code box; the stretch then keeps the buttons at the bottom.
    if (!html.empty() || !failure.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("它生成的网页代码："), this));
        code_ = new QPlainTextEdit(failure.isEmpty() ? qs(html) : failure, this);
        code_->setReadOnly(true);
        code_->setLineWrapMode(QPlainTextEdit::NoWrap);
        code_->setFont(ui_font(QStringLiteral("Consolas"), 9));
        code_->setAccessibleName(QStringLiteral("生成的代码"));
        layout->addWidget(code_, 1);
    } else {
        layout->addStretch(1);
    }

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    try_ = new QPushButton(QStringLiteral("试一试"), this);
    try_->setAccessibleName(QStringLiteral("试一试"));
    try_->setToolTip(QStringLiteral("把这块积木加到页面上"));
    // Not auto-default, so Enter in the dialog does not add a block.
    try_->setAutoDefault(false);
    // The page is there already; a type that left the catalogue cannot be added.
    try_->setEnabled(def && btype_ != "page");
    // Adds the type next to the document's selection; the dialog stays open for another try.
    connect(try_, &QPushButton::clicked, this, guarded([this](bool) { doc_.add_to_selected(btype_); }));
    buttons->addWidget(try_);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

BlockHelpWindow* show_block_help(Document& doc, const std::string& btype, const BrickProps::Map* props, QWidget* parent) {
    // `parent` must not be null; the dialog hangs off its top-level window.
    QWidget* window = parent->window();
    // Closing first leaves only the new window open.
    for (BlockHelpWindow* open : window->findChildren<BlockHelpWindow*>()) open->close();
    auto* help = new BlockHelpWindow(doc, btype, props, window);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

}  // namespace tovani
