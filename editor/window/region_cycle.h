#pragma once
// F6 and Shift+F6 take the keys from one region of the window to the next
// (toolbar, palette, stage, right pane) and back; Tab then moves inside it.
// A region gets the keys back where they last were in it, else at its first
// control that takes them.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tovani {

class RegionCycle : public QObject {
    Q_OBJECT
public:
    // `regions` in their order on the screen; the keys are added to `window`.
    RegionCycle(QWidget* window, QList<QWidget*> regions);

    // Gives the keys to the region `step` regions on (negative: back).
    void move(int step);
    // The region that has the keys now, or -1.
    int current() const;

private:
    static QWidget* first_taker(QWidget* region);
    QList<QPointer<QWidget>> regions_;
};

}  // namespace tovani
