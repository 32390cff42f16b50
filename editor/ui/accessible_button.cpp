/*
 * Gives screen readers one accessible button for each button that a widget paints itself.
 * PaintedButton reports a name, a place taken from the face callback in the owner's coordinates,
 * and its visibility and enabled state from the owner. Its press action sends a synthetic left
 * click to the centre of the face. PaintedButtons registers these interfaces on first request and
 * unregisters them when it is destroyed.
 */
#include "editor/ui/accessible_button.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace tovani {

PaintedButton::PaintedButton(QWidget* owner, QString name, std::function<QRect()> face)
    : owner_(owner), name_(std::move(name)), face_(std::move(face)) {}

// A button whose face is empty counts as absent, so it cannot be pressed.
bool PaintedButton::isValid() const { return owner_ && !face_().isEmpty(); }

QWindow* PaintedButton::window() const {
    if (!owner_) return nullptr;
    QWidget* top = owner_->window();
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* PaintedButton::parent() const {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
}

QString PaintedButton::text(QAccessible::Text t) const { return t == QAccessible::Name ? name_ : QString(); }

QRect PaintedButton::rect() const {
    if (!owner_) return {};
    const QRect face = face_();
    // The face is given in the owner's coordinates; the accessible rect is in global ones.
    return {owner_->mapToGlobal(face.topLeft()), face.size()};
}

QAccessible::State PaintedButton::state() const {
    QAccessible::State state;
    if (!owner_ || !owner_->isVisible()) state.invisible = true;
    if (owner_ && !owner_->isEnabled()) state.disabled = true;
    return state;
}

void* PaintedButton::interface_cast(QAccessible::InterfaceType type) {
    // Only the action interface is offered, and its press is handled by doAction.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void PaintedButton::doAction(const QString& action) {
    if (action != pressAction() || !isValid()) return;
    click_in(owner_, face_().center());
}

PaintedButtons::~PaintedButtons() {
    for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PaintedButtons::at(int i, int count, const std::function<PaintedButton*(int)>& make) {
    if (i < 0 || i >= count) return nullptr;
    // On the first request, creates an interface for every index below count, each through make
    // with its index, so ids_[i] is button i.
    while (static_cast<int>(ids_.size()) < count)
        ids_.push_back(QAccessible::registerAccessibleInterface(make(static_cast<int>(ids_.size()))));
    return QAccessible::accessibleInterface(ids_[i]);
}

int PaintedButtons::index_of(const QAccessibleInterface* button) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (QAccessible::accessibleInterface(ids_[i]) == button) return static_cast<int>(i);
    return -1;
}

void click_in(QWidget* widget, const QPoint& pos) {
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    // The press carries the left button as held; the release carries none, as after a real
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace tovani
