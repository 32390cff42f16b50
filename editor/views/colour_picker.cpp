// The ten-colour picker of a colour property.
#include "editor/views/property_editors.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"
#include "editor/ui/widget_style.h"

namespace tovani {

void PropertyEditors::pick_color(BrickId brick, const std::string& key) {
    if (!doc_.in_page(brick)) return;
    // A window of its own, transient for the main window (kept above it, no
    // task-bar entry); not modal, without any grab.
    auto* picker = new QWidget(window_parent_->window(), Qt::Dialog);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(QStringLiteral("选一个颜色"));
    auto* grid = new QGridLayout(picker);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(6);

    // The picker closes when its brick leaves the tree (removed, cut, its
    // insertion undone, the whole tree replaced).
    const BrickId target = brick;
    const auto close_if_gone = [this, picker, target] {
        if (!doc_.in_page(target)) picker->close();
    };
    connect(&doc_, &Document::brickTaken, picker, close_if_gone);
    connect(&doc_, &Document::treeChanged, picker, close_if_gone);
    for (std::size_t i = 0; i < PALETTE.size(); ++i) {
        const auto& [name, colour] = PALETTE[i];
        auto* button = new QPushButton(QString::fromStdString(name), picker);
        button->setFlat(true);
        set_background(button, QColor(QString::fromStdString(colour)));
        button->setFixedWidth(char_width(button, 5) + 10);
        grid->addWidget(button, static_cast<int>(i / 5), static_cast<int>(i % 5));
        QPointer<QWidget> window = picker;
        connect(button, &QPushButton::clicked, this, guarded([this, target, key, value = colour, window](bool) {
                    doc_.set_prop(target, key, value, Document::PropEdit::Choice);
                    if (window) window->close();
                }));
    }
    picker->show();
}

}  // namespace tovani
