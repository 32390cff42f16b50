#pragma once
// An event filter that turns wheel events on the widgets it watches into
// calls of one handler with the signed delta, and eats them, so no child
// (an entry, a drop-down list) reacts to the wheel on its own.

#include <functional>

#include <QObject>

class QAbstractScrollArea;

namespace tovani {

// Scrolls `area` by whole line steps: one notch (120) is one step.
void scroll_by_wheel(QAbstractScrollArea* area, int delta);

class WheelRedirect : public QObject {
    Q_OBJECT
public:
    WheelRedirect(std::function<void(int)> handler, QObject* parent);

    // Scroll steps for a wheel delta: -delta/120, truncated toward zero.
    static int steps_for_delta(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> handler_;
};

// Eats wheel events without doing anything.
class WheelSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tovani
