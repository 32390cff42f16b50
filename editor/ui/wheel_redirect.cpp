/*
 * WheelRedirect hands the vertical angle delta of each wheel event to its handler, and WheelSink
 * drops such events; scroll_by_wheel turns a delta into whole scroll-bar steps.
 */
#include "editor/ui/wheel_redirect.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "editor/ui/callback_guard.h"

namespace tovani {

WheelRedirect::WheelRedirect(std::function<void(int)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

void scroll_by_wheel(QAbstractScrollArea* area, int delta) {
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + WheelRedirect::steps_for_delta(delta) * bar->singleStep());
}

int WheelRedirect::steps_for_delta(int delta) {
    // Integer division truncates toward zero, as the rule wants.
    return -delta / 120;
}

bool WheelRedirect::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    run_guarded([&] { handler_(delta); });
    // Returning true eats the event whatever the handler did.
    return true;
}

bool WheelSink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace tovani
