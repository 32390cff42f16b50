/*
 * Builds the screen-reader interfaces of the stage. stage_interface picks one by the widget's
 * class: the canvas becomes a tree, cards become tree items, card heads become headings, and slot
 * frames become groups. Swatches become buttons and choice boxes become combo boxes. Cards reach
 * their Document through the nearest StageView above them, so a card off any stage has no text and
 * ignores its action. A head's buttons and a slot's add button are painted, not widgets, so they
 * are offered as PaintedButton children. Each finds its rectangle through a QPointer to its owner
 * and reports an empty QRect once the owner is deleted.
 */
#include "editor/views/accessible_stage.h"

#include <QAccessibleWidget>

#include "editor/core/brick_store.h"
#include "editor/document/document.h"
#include "editor/ui/accessible_button.h"
#include "editor/views/accessible_names.h"
#include "editor/views/stage_canvas.h"
#include "editor/views/stage_view.h"
#include "editor/views/stage_widgets.h"

namespace tovani {

namespace {

// The stage a card lies on (drawn or resting), or null.
StageView* stage_of(const QWidget* widget) {
    // Starts at the parent, so the widget is never taken for its own stage; a null widget gives
    // null.
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* stage = qobject_cast<StageView*>(up)) return stage;
    return nullptr;
}

class StageTree : public QAccessibleWidget {
public:
    explicit StageTree(StageCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Tree) {}
    QString text(QAccessible::Text t) const override {
        // Supplies a default name only while none has been set on the widget; a set name wins.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return QStringLiteral("拼接区");
        return QAccessibleWidget::text(t);
    }
};

class CardItem : public QAccessibleWidget {
public:
    explicit CardItem(CardFrame* card) : QAccessibleWidget(card, QAccessible::TreeItem) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name && t != QAccessible::Description) return QAccessibleWidget::text(t);
        const Document* doc = document();
        // The card's id may name a brick no longer in the page, for a card that outlived its
        // brick; then both name and description are empty.
        const Brick* brick = doc ? doc->in_page(card()->brick()) : nullptr;
        if (!brick) return QString();
        if (t == QAccessible::Name) return card_name(doc->catalogue(), *brick);
        // The description is the brick's place among its siblings, followed by the head's warning
        // when there is one: "<place>，⚠ <warning>".
        QString description = card_place(doc->bricks(), *brick);
        if (CardHead* head = card()->head(); head && !head->warning().isEmpty())
            description += QStringLiteral("，⚠ ") + head->warning();
        return description;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.focusable = true;
        state.selected = card()->selected();
        // Keyboard focus lives on the canvas, not on the card widgets. So the selected card
        // reports focus while the canvas has it, and every other card reports none.
        if (state.selected) {
            const StageView* stage = stage_of(card());
            state.focused = stage && stage->canvas()->hasFocus();
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // Selects only a brick still in the page, so a stale card does nothing.
        if (Document* doc = document(); doc && doc->in_page(card()->brick())) doc->select(card()->brick());
    }

private:
    CardFrame* card() const { return static_cast<CardFrame*>(widget()); }
    Document* document() const {
        StageView* stage = stage_of(card());
        return stage ? &stage->document() : nullptr;
    }
};

// The spoken names of the head's buttons, by the text they show.
QString head_button_name(const QString& shown) {
    static const std::pair<QString, QString> NAMES[] = {
        {QStringLiteral("↑"), QStringLiteral("上移")},
        {QStringLiteral("↓"), QStringLiteral("下移")},
        {QStringLiteral("✕"), QStringLiteral("删除")},
    };
    for (const auto& [text, name] : NAMES)
        if (text == shown) return name;
    // Text missing from the table passes through unchanged, so it is spoken as shown.
    return shown;
}

class CardHeadGroup : public QAccessibleWidget {
public:
    explicit CardHeadGroup(CardHead* head) : QAccessibleWidget(head, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return head()->title().trimmed();
        if (t == QAccessible::Description && !head()->warning().isEmpty())
            return QStringLiteral("⚠ ") + head()->warning();
        return QAccessibleWidget::text(t);
    }
    // Counts the head's buttons as children. From card_builder, a root card has none and any other
    // card has three (↑, ↓, ✕).
    int childCount() const override { return head()->button_count(); }
    QAccessibleInterface* child(int i) const override {
        CardHead* owner = head();
        // The factory builds the button for index `at`, named by its shown text through
        // head_button_name. The rectangle lambda holds a QPointer rather than the raw head, so it
        // cannot touch a deleted head.
        return buttons_.at(i, owner->button_count(), [owner](int at) {
            QPointer<CardHead> guard = owner;
            return new PaintedButton(owner, head_button_name(owner->button_text(at)),
                                     [guard, at] { return guard ? guard->button_rect(at) : QRect(); });
        });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return buttons_.index_of(child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Checks the buttons in order and returns the first whose rectangle holds the point.
        // Points outside every button give null.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* button = child(i); button && button->rect().contains(x, y)) return button;
        return nullptr;
    }

private:
    CardHead* head() const { return static_cast<CardHead*>(widget()); }
    mutable PaintedButtons buttons_;
};

class SlotGroup : public QAccessibleWidget {
public:
    explicit SlotGroup(SlotFrame* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return frame()->title().trimmed();
        return QAccessibleWidget::text(t);
    }
    // The cards of the slot, then its add button.
    int childCount() const override { return QAccessibleWidget::childCount() + (has_add() ? 1 : 0); }
    QAccessibleInterface* child(int i) const override {
        const int cards = QAccessibleWidget::childCount();
        if (i < cards) return QAccessibleWidget::child(i);
        // For example, with 2 cards and an add button, childCount is 3: indices 0 and 1 are cards,
        // 2 is the button, and 3 or more give null.
        if (i != cards || !has_add()) return nullptr;
        SlotFrame* owner = frame();
        // A single cached entry, index 0 of 1, holds the add button. Its spoken name is "添加积木到"
        // followed by the slot's title.
        return add_.at(0, 1, [owner](int) {
            QPointer<SlotFrame> guard = owner;
            return new PaintedButton(owner, QStringLiteral("添加积木到") + owner->title().trimmed(),
                                     [guard] { return guard ? guard->add_button_rect() : QRect(); });
        });
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An index_of of 0 means `child` is the add button, which always follows the cards, so its
        // index equals the card count.
        if (add_.index_of(child) == 0) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    SlotFrame* frame() const { return static_cast<SlotFrame*>(widget()); }
    // The add button counts as present only while the frame reports a non-empty rectangle for it.
    bool has_add() const { return !frame()->add_button_rect().isEmpty(); }
    mutable PaintedButtons add_;
};

class SwatchButton : public QAccessibleWidget {
public:
    explicit SwatchButton(ColourSwatch* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        // Value and Description both speak the colour's name, looked up by its "#rrggbb" hex form.
        if (t == QAccessible::Value || t == QAccessible::Description)
            return colour_name(swatch()->colour().name(QColor::HexRgb));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Emits the swatch's clicked signal directly, as a mouse press would, which opens its
        // popup.
        if (action == pressAction()) Q_EMIT swatch()->clicked();
    }

private:
    ColourSwatch* swatch() const { return static_cast<ColourSwatch*>(widget()); }
};

// A drop-down list is named by its row and tells its value apart.
class ChoiceCombo : public QAccessibleWidget {
public:
    explicit ChoiceCombo(ChoiceBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const QString current = box()->currentText();
            // With nothing chosen, the placeholder stands in as the value, so the reader does not
            // say an empty value.
            return current.isEmpty() ? box()->placeholderText() : current;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        // Both actions open the list; ChoiceBox is used as a QComboBox for showPopup.
        if (action == showMenuAction() || action == pressAction()) static_cast<QComboBox*>(box())->showPopup();
    }

private:
    ChoiceBox* box() const { return static_cast<ChoiceBox*>(widget()); }
};

}  // namespace

// Any object of another class gets null, so Qt goes on to ask other factories.
QAccessibleInterface* stage_interface(QObject* object) {
    if (auto* card = qobject_cast<CardFrame*>(object)) return new CardItem(card);
    if (auto* head = qobject_cast<CardHead*>(object)) return new CardHeadGroup(head);
    if (auto* frame = qobject_cast<SlotFrame*>(object)) return new SlotGroup(frame);
    if (auto* swatch = qobject_cast<ColourSwatch*>(object)) return new SwatchButton(swatch);
    if (auto* box = qobject_cast<ChoiceBox*>(object)) return new ChoiceCombo(box);
    if (auto* canvas = qobject_cast<StageCanvas*>(object)) return new StageTree(canvas);
    return nullptr;
}

}  // namespace tovani
