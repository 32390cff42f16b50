/*
 * Paints and handles input for the stage's own widgets: card frames with a border and an optional
 * hatch, card heads with a title, a warning mark, a fold toggle and a row of painted buttons, slot
 * frames with a groove, a title and an add button, zero-height gaps, colour swatches and choice
 * boxes that fill their list on demand. Text goes through one cache of laid-out static texts keyed
 * by font and string, and fonts are shared statics. A card head turns a left press into selection
 * and a possible drag handed to its card's CardGestures, and a press on one of its buttons into
 * that button's command on release. Every callback runs through run_guarded, and painting stays
 * inside the margins each frame is given.
 */
#include "editor/views/stage_widgets.h"

#include <limits>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QtMath>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include "editor/ui/callback_guard.h"
#include "editor/ui/fonts.h"
#include "editor/ui/layouts.h"

namespace tovani {

namespace {

// Fixed colours, independent of the palette; only button text takes the palette's ButtonText.
const QColor CARD_BODY(0xfa, 0xfa, 0xfa);
const QColor SLOT_AREA(0xf0, 0xf0, 0xf0);
const QColor SLOT_TITLE(0x99, 0x99, 0x99);
const QColor BUTTON_FACE(0xee, 0xee, 0xee);

// Draws `text` where QPainter::drawText(box, align, text) would, in the
// painter's font. Shaping a text is most of what painting a card costs, and
// a stage shows the same few dozen texts (titles, slot names, buttons) over
// and over: each is laid out once.
void draw_text(QPainter& painter, const QRect& box, Qt::Alignment align, const QString& text) {
    // One cache shared by every call, keyed by the font's key, a NUL separator and the text, so
    // the same string in two fonts gets two entries.
    static QHash<QString, QStaticText> prepared;
    const QString key = painter.font().key() + QChar(0) + text;
    auto it = prepared.find(key);
    if (it == prepared.end()) {
        // Past 4096 entries the whole cache is dropped rather than trimmed, so its size stays
        // bounded and later texts are laid out again.
        if (prepared.size() > 4096) prepared.clear();  // texts of extensions come and go
        QStaticText laid_out(text);
        laid_out.setTextFormat(Qt::PlainText);
        laid_out.setPerformanceHint(QStaticText::AggressiveCaching);
        laid_out.prepare(QTransform(), painter.font());
        it = prepared.insert(key, laid_out);
    }
    // Only the centring flags move the text; otherwise it starts at the box's top-left corner, and
    // it is not clipped to the box. For example, a 20-px-high text in a 30-px box with
    // AlignVCenter starts 5 px down.
    const QSizeF size = it->size();
    qreal x = box.x(), y = box.y();
    if (align & Qt::AlignHCenter) x += (box.width() - size.width()) / 2;
    if (align & Qt::AlignVCenter) y += (box.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), *it);
}

// Shared fonts: made once, a large stage has thousands of cards.
const QFont& title_font() {
    // Function-local statics: made on first use, once the application exists, and shared by every
    // card.
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 10, true);
    return font;
}
const QFont& slot_title_font() {
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 8, true);
    return font;
}


}  // namespace

// ---- CardFrame ----

namespace {
const QColor GOLD(0xFF, 0xD7, 0x00);
}  // namespace

// The insets given to column are the margin plus the 3-px border on every side, matching body in
// paintEvent; e.g. margin_x 4 puts the content 7 px from the left edge.
CardFrame::CardFrame(QWidget* parent, const QColor& colour, bool selected, int margin_x, int margin_y)
    : QWidget(parent), colour_(colour), selected_(selected), margin_x_(margin_x), margin_y_(margin_y) {
    column(this, margin_x + 3, margin_y + 3, margin_x + 3, margin_y + 3);
}

QColor CardFrame::border() const { return selected_ ? GOLD : colour_; }

void CardFrame::set_selected(bool selected) {
    // Returns early when nothing changes, so an unchanged card is not repainted.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With a 100×40 widget and margins 2 and 1, outer is 96×38 at (2,1) and body is 90×32 at
    // (5,4).
    const QRect outer = rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_);
    const QRect body = outer.adjusted(3, 3, -3, -3);
    const QColor edge = border();
    // A card 6 px or less across its outline has no body and is drawn in its border colour alone.
    if (body.isEmpty()) {
        painter.fillRect(outer, edge);
        return;
    }
    // The border as four strips around the body: filling the whole card
    // under it, at every level of a screenful of nested cards, was a good
    // part of a repaint.
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 3), edge);
    // QRect::bottom() is top + height − 1, hence the +1 to start right under the body; the side
    // strips span only the body's height, so no corner is filled twice.
    painter.fillRect(QRect(outer.left(), body.bottom() + 1, outer.width(), 3), edge);
    painter.fillRect(QRect(outer.left(), body.top(), 3, body.height()), edge);
    painter.fillRect(QRect(body.right() + 1, body.top(), 3, body.height()), edge);
    painter.fillRect(body, CARD_BODY);
}

namespace {
// Lies over a switched-off card: a pale wash and grey diagonal lines. It
// lets the pointer through to the card and its editors.
class CardHatch : public QWidget {
public:
    explicit CardHatch(QWidget* card) : QWidget(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf4, 0xf4, 0xf4, 150));
        painter.fillRect(rect(), QBrush(QColor(0x90, 0x90, 0x90, 110), Qt::BDiagPattern));
    }
};
}  // namespace

// Switching on creates the hatch over the outline inside the margins and raises it above the
// card's children; switching off deletes it.
void CardFrame::set_switched_off(bool off) {
    if (off == switched_off()) return;
    if (!off) {
        delete hatch_;
        hatch_ = nullptr;
        return;
    }
    hatch_ = new CardHatch(this);
    hatch_->setGeometry(rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_));
    hatch_->raise();
    hatch_->show();
}

// Keeps the hatch on the outline after a resize and raises it again, so children made after it do
// not cover it.
void CardFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (hatch_) {
        hatch_->setGeometry(rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_));
        hatch_->raise();
    }
}

// Without gestures or a brick the event goes to QWidget's default handling; otherwise it is
// accepted and the card menu opens at the pointer.
void CardFrame::contextMenuEvent(QContextMenuEvent* event) {
    if (!gestures_ || !brick_) return QWidget::contextMenuEvent(event);
    event->accept();
    run_guarded([&] { gestures_->show_card_menu(brick_, event->globalPos()); });
}

// ---- CardHead ----

namespace {
constexpr int HEAD_MARGIN_X = 6;
constexpr int HEAD_MARGIN_Y = 4;
constexpr int BUTTON_GAP = 2;  // 1 px on each side of every button
const QString WARNING_MARK = QStringLiteral("⚠");
const QColor WARNING_ORANGE(0xE6, 0x7E, 0x22);
}  // namespace

// The title width is measured once, in the title font, plus 2 px.
CardHead::CardHead(QWidget* parent, const QString& title, const QColor& title_colour, std::function<void()> on_select,
                   std::vector<Button> buttons)
    : QWidget(parent),
      title_(title),
      title_width_(QFontMetrics(title_font()).horizontalAdvance(title) + 2),
      title_colour_(title_colour),
      on_select_(std::move(on_select)),
      buttons_(std::move(buttons)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Two digits wide plus 10 px, in the head's own font rather than the title font.
int CardHead::button_width() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')) * 2 + 10; }

// The row is as tall as the title (title font height + 2) or the buttons (head font height + 8,
// only when there are buttons), whichever is taller; the title is centred in it and the buttons
// fill it.
int CardHead::row_height() const {
    const int title_h = QFontMetrics(title_font()).height() + 2;
    const int button_h = buttons_.empty() ? 0 : fontMetrics().height() + 8;
    return std::max(title_h, button_h);
}

// A fold toggle is a square of row height; the title moves past it by that plus 4 px, e.g. row
// height 20 puts the title at 6 + 24 = 30.
int CardHead::title_left() const { return HEAD_MARGIN_X + (fold_ ? row_height() + 4 : 0); }

QRect CardHead::title_rect() const {
    const QFontMetrics fm(title_font());
    const int h = fm.height() + 2;
    return {title_left(), HEAD_MARGIN_Y + (row_height() - h) / 2, title_width_, h};
}

// The toggle is made once; later calls only replace the command and the arrow. updateGeometry is
// needed at creation because title_left, and so sizeHint, grow by the toggle.
void CardHead::set_fold_toggle(bool collapsed, std::function<void()> toggle) {
    if (!fold_) {
        fold_ = new QToolButton(this);
        fold_->setAutoRaise(true);
        fold_->setFocusPolicy(Qt::TabFocus);
        fold_->setGeometry(HEAD_MARGIN_X, HEAD_MARGIN_Y, row_height(), row_height());
        connect(fold_, &QToolButton::clicked, this, [this] { run_guarded(fold_command_); });
        updateGeometry();
    }
    fold_command_ = std::move(toggle);
    const QString name = collapsed ? QStringLiteral("展开") : QStringLiteral("折叠");
    fold_->setText(collapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
    fold_->setAccessibleName(name);
    fold_->setToolTip(name);
}

// Buttons are right-aligned. With width 200 and three 26-px buttons, right is 193, button 2 starts
// at 167, button 1 at 139 and button 0 at 111.
QRect CardHead::button_rect(int i) const {
    const int n = button_count();
    const int w = button_width();
    const int right = width() - HEAD_MARGIN_X - 1;
    const int x = right - (n - i) * w - (n - 1 - i) * BUTTON_GAP;
    return {x, HEAD_MARGIN_Y, w, row_height()};
}

// The mark sits 4 px right of the title box at the title's height. With no warning the rectangle
// is empty and contains no point.
QRect CardHead::warning_rect() const {
    if (warning_.isEmpty()) return {};
    const QRect title = title_rect();
    const int w = QFontMetrics(title_font()).horizontalAdvance(WARNING_MARK) + 4;
    return {title.right() + 1 + 4, title.top(), w, title.height()};
}

void CardHead::set_warning(const QString& warning) {
    if (warning_ == warning) return;
    warning_ = warning;
    updateGeometry();
    update();
}

// For example, with no toggle, a 60-px title, no mark and three 26-px buttons, the width is 6 + 60
// + 8 + (78 + 4 + 2) + 6 = 164.
QSize CardHead::sizeHint() const {
    const int n = button_count();
    const int group = n ? n * button_width() + (n - 1) * BUTTON_GAP + 2 : 0;
    const int mark = warning_.isEmpty() ? 0 : warning_rect().width() + 4;
    return {title_left() + title_rect().width() + mark + 8 + group + HEAD_MARGIN_X, HEAD_MARGIN_Y * 2 + row_height()};
}

CardFrame* CardHead::card() const { return qobject_cast<CardFrame*>(parentWidget()); }

// Every tooltip event is consumed here: over the warning mark it shows the warning bound to the
// mark's rectangle, and anywhere else it hides any tooltip.
bool CardHead::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!warning_.isEmpty() && warning_rect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), warning_, this, warning_rect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Returns -1 off every button, including the 2-px gaps between them.
int CardHead::button_at(const QPoint& pos) const {
    for (int i = 0; i < button_count(); ++i)
        if (button_rect(i).contains(pos)) return i;
    return -1;
}

// The group spans the first to the last button plus 1 px on each side.
bool CardHead::in_button_group(const QPoint& pos) const {
    if (buttons_.empty()) return false;
    const QRect group = button_rect(0).united(button_rect(button_count() - 1)).adjusted(-1, 0, 1, 0);
    return group.contains(pos);
}

void CardHead::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CARD_BODY);
    const QRect title_box = title_rect();
    painter.fillRect(title_box, title_colour_);
    painter.setFont(title_font());
    painter.setPen(Qt::white);
    draw_text(painter, title_box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title_);
    if (!warning_.isEmpty()) {
        painter.setPen(WARNING_ORANGE);
        draw_text(painter, warning_rect(), Qt::AlignCenter, WARNING_MARK);
    }
    painter.setFont(font());
    for (int i = 0; i < button_count(); ++i) {
        const QRect box = button_rect(i);
        // The pressed button is drawn 10% darker until release.
        painter.fillRect(box, i == pressed_button_ ? BUTTON_FACE.darker(110) : BUTTON_FACE);
        painter.setPen(palette().color(QPalette::ButtonText));
        draw_text(painter, box, Qt::AlignCenter, buttons_[i].text);
    }
}

// A press on a button only marks it, and its command waits for the release. A press elsewhere
// outside the group selects the card at once and arms a drag from the global press point.
void CardHead::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    pressed_button_ = button_at(pos);
    if (pressed_button_ >= 0) {
        update();
        return;
    }
    // The space between the buttons belongs to the button group: no selection there.
    if (in_button_group(pos)) return;
    drag_armed_ = true;
    drag_started_ = false;
    press_global_ = event->globalPosition().toPoint();
    run_guarded(on_select_);
}

void CardHead::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button, or after a press that did not arm (on a button or in the
    // group), go to QWidget.
    if (!(event->buttons() & Qt::LeftButton) || !drag_armed_) return QWidget::mouseMoveEvent(event);
    CardFrame* frame = card();
    CardGestures* gestures = frame ? frame->gestures() : nullptr;
    // A head that is not on a card, or whose card has no gestures or no brick, never drags.
    if (!gestures || !frame->brick()) return;
    const QPoint global = event->globalPosition().toPoint();
    if (!drag_started_) {
        // A short wobble of the hand is still a click.
        if ((global - press_global_).manhattanLength() < QApplication::startDragDistance()) return;
        drag_started_ = true;
        // drag_begin gets the original press point, so the gesture is measured from where the
        // button went down.
        run_guarded([&] { gestures->drag_begin(frame->brick(), press_global_, this); });
    }
    // After Esc the rest of the gesture does nothing.
    if (gestures->dragging()) run_guarded([&] { gestures->drag_motion(global); });
}

void CardHead::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // An armed press ends here whether or not it dragged. drag_end runs only if the drag began and
    // is still live; a plain click already selected on the press.
    if (drag_armed_) {
        const bool started = drag_started_;
        drag_armed_ = drag_started_ = false;
        CardFrame* frame = card();
        CardGestures* gestures = frame ? frame->gestures() : nullptr;
        if (started && gestures && gestures->dragging())
            run_guarded([&] { gestures->drag_end(event->globalPosition().toPoint()); });
        return;
    }
    // The command runs only if the release is over the same button that was pressed; a press
    // dragged off it cancels.
    const int pressed = pressed_button_;
    pressed_button_ = -1;
    if (pressed < 0) return;
    update();
    if (button_at(event->position().toPoint()) == pressed) run_guarded(buttons_[pressed].command);
}

// Qt sends press, release, double-click, release. Replaying the press lets the second click repeat
// a button marked repeats_on_double_click, while other buttons ignore it; off the buttons it acts
// as a fresh press on the head.
void CardHead::mouseDoubleClickEvent(QMouseEvent* event) {
    const int button = event->button() == Qt::LeftButton ? button_at(event->position().toPoint()) : -1;
    if (button >= 0 && !buttons_[button].repeats_on_double_click) return;
    mousePressEvent(event);
}

// ---- SlotFrame ----

namespace {
const QColor ADD_BUTTON_FACE(0xe0, 0xe0, 0xe0);
const QString ADD_BUTTON_TEXT = QStringLiteral("+ 添加积木");

const QFont& add_button_font() {
    static const QFont font = ui_font(QStringLiteral("微软雅黑"), 8);
    return font;
}
QSize add_button_size() {
    const QFontMetrics fm(add_button_font());
    return {fm.horizontalAdvance(ADD_BUTTON_TEXT) + 16, fm.height() + 8};
}
}  // namespace

SlotFrame::SlotFrame(QWidget* parent, const QString& title, int margin_x, int margin_y, bool has_add_button)
    : QWidget(parent), title_(title), margin_x_(margin_x), margin_y_(margin_y), has_add_button_(has_add_button) {
    // Groove 2, then the title (2 above, none below), then the children's
    // area with 4 px at the sides and 2 above and below, then the button
    // with 3 px above and below.
    const int title_height = QFontMetrics(slot_title_font()).height();
    const int below = 2 + (has_add_button_ ? 3 + add_button_size().height() + 3 : 0);
    // Worked through: with margin 2, a 14-px title and a 22-px add button, the insets are 8 at the
    // sides, 22 on top and 2 + 2 + 30 = 34 below; without the button the bottom is 6.
    column(this, margin_x + 2 + 4, margin_y + 2 + 2 + title_height + 2, margin_x + 2 + 4, margin_y + 2 + below);
}

QRect SlotFrame::frame_rect() const { return rect().adjusted(margin_x_, margin_y_, -margin_x_, -margin_y_); }

// The button sits in the bottom band the constructor reserved: 8 px in from the frame's left and 3
// px above the 2-px groove.
QRect SlotFrame::add_button_rect() const {
    if (!has_add_button_) return {};
    const QSize size = add_button_size();
    const QRect area = frame_rect();
    return {area.left() + 2 + 6, area.bottom() + 1 - 2 - 3 - size.height(), size.width(), size.height()};
}

void SlotFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = frame_rect();
    painter.fillRect(area, SLOT_AREA);
    // A groove: a sunken line with a raised one inside, 2 px in all.
    qDrawShadeRect(&painter, area, palette(), true, 1, 0);
    painter.setFont(slot_title_font());
    painter.setPen(SLOT_TITLE);
    const QFontMetrics fm(slot_title_font());
    draw_text(painter, QRect(area.left() + 2 + 4, area.top() + 2 + 2, area.width(), fm.height()),
              Qt::AlignLeft | Qt::AlignVCenter, title_);
    if (has_add_button_) {
        const QRect button = add_button_rect();
        painter.fillRect(button, add_pressed_ ? ADD_BUTTON_FACE.darker(110) : ADD_BUTTON_FACE);
        painter.setFont(add_button_font());
        painter.setPen(palette().color(QPalette::ButtonText));
        draw_text(painter, button, Qt::AlignCenter, ADD_BUTTON_TEXT);
    }
}

// Only a left press on the add button is taken; any other press goes to QWidget.
void SlotFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !add_button_rect().contains(event->position().toPoint()))
        return QWidget::mousePressEvent(event);
    add_pressed_ = true;
    update();
}

void SlotFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !add_pressed_) return QWidget::mouseReleaseEvent(event);
    add_pressed_ = false;
    update();
    // The callback runs only if one is set and the release is over the button again; a press
    // dragged off it just clears the pressed look.
    if (on_add_ && add_button_rect().contains(event->position().toPoint())) run_guarded(on_add_);
}

// ---- StageGap ----

StageGap::StageGap(QWidget* parent) : QWidget(parent) {
    // Fixed at zero height, so the gap never adds height to its column, whatever the number of
    // bricks it stands for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

// The brick count is always stored. The width is applied only when it changes, as a minimum width,
// and updateGeometry makes the layout measure again.
void StageGap::set_extent(int width, std::size_t bricks) {
    bricks_ = bricks;
    if (width == width_) return;
    width_ = width;
    setMinimumWidth(width);
    updateGeometry();
}

// ---- ColourSwatch ----

ColourSwatch::ColourSwatch(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ColourSwatch::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    // Four spaces wide plus 16 and one line plus 8 tall, in the widget's font.
    return {fm.horizontalAdvance(QStringLiteral("    ")) + 16, fm.height() + 8};
}

void ColourSwatch::set_colour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // clicked is emitted only for a left press followed by a left release inside the swatch.
    if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// ---- ChoiceBox ----

ChoiceBox::ChoiceBox(QWidget* parent, Fill fill, const std::optional<QString>& shown_first)
    : QComboBox(parent), fill_(std::move(fill)) {
    setEditable(false);
    // With shown_first the box holds only that text until showPopup or focusInEvent calls refill;
    // without it, refill runs now.
    if (shown_first) {
        addItem(*shown_first);
        return;
    }
    refill();
}

QSize ChoiceBox::sizeHint() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text line of QComboBox's own hint, for entries without icons.
    const QSize line(0, std::max(qCeil(QFontMetricsF(fontMetrics()).height()), 14) + 2);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, line, this);
}

QSize ChoiceBox::minimumSizeHint() const { return sizeHint(); }

void ChoiceBox::showPopup() {
    // refill runs before each popup, so every opening lists the current entries.
    run_guarded([this] { refill(); });
    QComboBox::showPopup();
}

void ChoiceBox::focusInEvent(QFocusEvent* event) {
    // The keys step through the entries of a closed list too.
    if (!filled_) run_guarded([this] { refill(); });
    QComboBox::focusInEvent(event);
}

}  // namespace tovani
