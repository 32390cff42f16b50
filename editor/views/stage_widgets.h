#pragma once
// The building blocks of the stage's cards. A large page has thousands of
// them and the stage is rebuilt on every change, so the card's frame, head
// row and slot frames paint their parts themselves instead of being made of
// nested standard widgets; only property editors are standard widgets.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QWidget>

class QToolButton;

#include "editor/core/brick_id.h"

namespace tovani {

class CardHead;

// What the gestures on the cards ask of the stage: one object serves every
// card, so a card stores a pointer, not a set of callbacks.
class CardGestures {
public:
    virtual ~CardGestures() = default;
    // A right click on the card of `brick`.
    virtual void show_card_menu(BrickId brick, const QPoint& global) = 0;
    // A card's title (`source`) was pressed at `press` and dragged; the
    // gesture goes on with motion and ends with drag_end, or with the stage's
    // own cancel.
    virtual void drag_begin(BrickId brick, const QPoint& press, QWidget* source) = 0;
    virtual void drag_motion(const QPoint& global) = 0;
    virtual void drag_end(const QPoint& global) = 0;
    virtual bool dragging() const = 0;
};

// A card: `margin_x`/`margin_y` outside, a 3 px border in `border`, then the
// light body that holds the head, the property rows and the slot frames in
// the card's own vertical layout.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    // `colour` is the border of an unselected card; a selected one is gold.
    CardFrame(QWidget* parent, const QColor& colour, bool selected, int margin_x, int margin_y);
    QColor border() const;
    void set_selected(bool selected);
    bool selected() const { return selected_; }
    // The brick the card shows, and who handles the card's gestures.
    BrickId brick() const { return brick_; }
    void set_brick(BrickId brick, CardGestures* gestures) {
        brick_ = brick;
        gestures_ = gestures;
    }
    CardGestures* gestures() const { return gestures_; }
    CardHead* head() const { return head_; }
    void set_head(CardHead* head) { head_ = head; }
    // A switched-off card is greyed with a hatch over all of it, its
    // editors included; they still work.
    void set_switched_off(bool off);
    bool switched_off() const { return hatch_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* hatch_ = nullptr;
    QColor colour_;
    bool selected_;
    BrickId brick_;
    CardGestures* gestures_ = nullptr;
    CardHead* head_ = nullptr;
    int margin_x_;
    int margin_y_;
};

// A card's head row: the title on its category colour at the left and, for
// every brick but the page, the buttons "↑", "↓", "✕" at the right. A left
// press on the row or the title selects; a button runs its command when
// clicked; a press between the buttons does nothing. Pressing the row and
// moving the pointer drags the card (through its CardFrame's gestures). A
// brick in the wrong kind of parent shows a warning mark after the title.
class CardHead : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString text;
        std::function<void()> command;
        // Whether the second click of a double-click counts as a click of its
        // own. Not for "✕": the first click redraws the stage, and the second
        // would remove whatever card now lies under the pointer.
        bool repeats_on_double_click = true;
    };
    CardHead(QWidget* parent, const QString& title, const QColor& title_colour, std::function<void()> on_select,
             std::vector<Button> buttons);

    QString title() const { return title_; }
    QColor title_colour() const { return title_colour_; }
    QRect title_rect() const;
    int button_count() const { return static_cast<int>(buttons_.size()); }
    QString button_text(int i) const { return buttons_[i].text; }
    QRect button_rect(int i) const;
    // The warning of a misplaced brick ("列表项要放在列表里"), empty when it sits well.
    QString warning() const { return warning_; }
    void set_warning(const QString& warning);
    QRect warning_rect() const;
    // The toggle before the title of a card with slots: "▾" folds it, "▸"
    // unfolds it. A real button, reached with Tab.
    void set_fold_toggle(bool collapsed, std::function<void()> toggle);
    QToolButton* fold_toggle() const { return fold_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CardFrame* card() const;
    int button_at(const QPoint& pos) const;
    bool in_button_group(const QPoint& pos) const;
    int button_width() const;
    int row_height() const;
    int title_left() const;

    QString title_;
    int title_width_;  // measured once: the title and its font never change
    QColor title_colour_;
    std::function<void()> on_select_;
    std::vector<Button> buttons_;
    int pressed_button_ = -1;
    QString warning_;
    QToolButton* fold_ = nullptr;
    std::function<void()> fold_command_;
    // A press that may become a drag, and whether it did.
    bool drag_armed_ = false;
    bool drag_started_ = false;
    QPoint press_global_;
};

// A slot's frame: an outer margin, a 2 px groove around a light grey area,
// the slot's title at its top left, the children's cards in the frame's own
// vertical layout, and below them, if the frame has one, the flat button
// "+ 添加积木" that runs the add command on a click. The title and the button are
// painted, not widgets: a large page has thousands of slots.
class SlotFrame : public QWidget {
    Q_OBJECT
public:
    SlotFrame(QWidget* parent, const QString& title, int margin_x, int margin_y, bool has_add_button);
    void set_add_command(std::function<void()> on_add) { on_add_ = std::move(on_add); }
    QString title() const { return title_; }
    // The slot the frame shows: its brick and name.
    BrickId brick() const { return brick_; }
    const std::string& slot_name() const { return slot_name_; }
    void set_slot(BrickId brick, std::string name) {
        brick_ = brick;
        slot_name_ = std::move(name);
    }
    // The groove's outer rectangle, in the widget's coordinates.
    QRect frame_rect() const;
    // The add button's face; empty when the frame has none.
    QRect add_button_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    int margin_x_;
    int margin_y_;
    bool has_add_button_;
    BrickId brick_;
    std::string slot_name_;
    std::function<void()> on_add_;
    bool add_pressed_ = false;
};

// Stands in a slot frame for children whose cards are not drawn: as wide as
// the widest, so the stage keeps the whole tree's width, and no height (the
// canvas places the drawn cards on the page); it paints nothing.
class StageGap : public QWidget {
    Q_OBJECT
public:
    explicit StageGap(QWidget* parent);
    // The width of the widest child it stands for, and how many there are.
    void set_extent(int width, std::size_t bricks);
    // How many children it stands for.
    std::size_t bricks() const { return bricks_; }
    QSize sizeHint() const override { return {width_, 0}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int width_ = 0;
    std::size_t bricks_ = 0;
};

// A button that is only a colour: the property's swatch.
class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    ColourSwatch(const QColor& colour, QWidget* parent);
    QColor colour() const { return colour_; }
    void set_colour(const QColor& colour);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    bool pressed_ = false;
};

// A read-only drop-down list whose entries are made when it opens, so names
// defined elsewhere on the page since the card was drawn are offered. A list
// that searches the whole page starts with only the text it shows and gets
// its entries when it opens or takes the focus: a large page draws many.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    // Fills the entries and the text shown before a choice.
    using Fill = std::function<void(ChoiceBox*)>;
    ChoiceBox(QWidget* parent, Fill fill, const std::optional<QString>& shown_first = std::nullopt);
    void refill() {
        filled_ = true;
        fill_(this);
    }
    // One line high, as QComboBox is. The card fixes the width, so the
    // entries' texts are not measured: that took most of the time of
    // drawing a screenful of cards.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showPopup() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Fill fill_;
    bool filled_ = false;
};

}  // namespace tovani
