/*
 * Builds five actions over one Document; each runs its work through guarded() and reads the
 * selected brick only when triggered, so no action keeps a brick of its own. Four document signals
 * re-run update_texts, which flips the fold and disable texts to the selected card's state and
 * enables only what that card allows. card_menu picks from the same selection which actions the
 * menu shows.
 */
#include "editor/views/card_tools.h"

#include <QAction>

#include "editor/core/catalogue.h"
#include "editor/document/document.h"
#include "editor/ui/callback_guard.h"

namespace tovani {

namespace {

// Whether the card of `brick` has slots to fold.
bool foldable(const Catalogue& catalogue, const Brick& brick) {
    // A brick with no parent, the page's own card, never folds; any other folds when its catalogue
    // definition has slots, and a type the catalogue lacks falls back to the slots the brick
    // itself holds.
    if (!brick.parent) return false;
    const BlockDef* def = catalogue.find(brick.btype);
    return def ? !def->slots.empty() : !brick.slots.empty();
}

}  // namespace

CardTools::CardTools(Document& doc, QObject* parent) : QObject(parent), doc_(doc) {
    const auto make = [this](const QString& text, auto run) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, guarded([run](bool) { run(); }));
        return action;
    };
    // Each acts on the selection as it is when triggered, and names it by id.
    fold_ = make(QStringLiteral("折叠"), [this] {
        const Brick& card = doc_.selected();
        doc_.set_collapsed(card.id, !card.collapsed);
    });
    note_ = make(QStringLiteral("添加注释"), [this] {
        // The page's card takes no note, so the signal is sent only for a selected brick that has
        // a parent.
        if (doc_.selected().parent) Q_EMIT noteWanted(doc_.selected_id());
    });
    switch_off_ = make(QStringLiteral("停用积木"), [this] {
        const Brick& card = doc_.selected();
        doc_.set_disabled(card.id, !card.disabled);
    });
    switch_off_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    switch_off_->setShortcutVisibleInContextMenu(true);
    fold_all_ = make(QStringLiteral("全部折叠"), [this] { doc_.collapse_all(); });
    unfold_all_ = make(QStringLiteral("全部展开"), [this] { doc_.expand_all(); });

    connect(&doc_, &Document::selectionChanged, this, &CardTools::update_texts);
    connect(&doc_, &Document::foldChanged, this, &CardTools::update_texts);
    connect(&doc_, &Document::disabledChanged, this, &CardTools::update_texts);
    connect(&doc_, &Document::treeChanged, this, &CardTools::update_texts);
    update_texts();
}

QList<QAction*> CardTools::all() const { return {fold_, note_, switch_off_, fold_all_, unfold_all_}; }

QList<QAction*> CardTools::card_menu() const {
    const Brick& card = doc_.selected();
    // The page's card offers only the whole-page fold actions; any other card offers fold only
    // when it has slots, then note and disable, in that order.
    if (!card.parent) return {fold_all_, unfold_all_};
    QList<QAction*> menu;
    if (foldable(doc_.catalogue(), card)) menu.push_back(fold_);
    menu.push_back(note_);
    menu.push_back(switch_off_);
    return menu;
}

void CardTools::update_texts() {
    const Brick& card = doc_.selected();
    fold_->setText(card.collapsed ? QStringLiteral("展开") : QStringLiteral("折叠"));
    fold_->setEnabled(foldable(doc_.catalogue(), card));
    note_->setEnabled(static_cast<bool>(card.parent));
    switch_off_->setText(card.disabled ? QStringLiteral("启用积木") : QStringLiteral("停用积木"));
    switch_off_->setEnabled(static_cast<bool>(card.parent));
}

}  // namespace tovani
