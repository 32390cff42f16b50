#include "editor/window/region_cycle.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include "editor/ui/callback_guard.h"

namespace tovani {

RegionCycle::RegionCycle(QWidget* window, QList<QWidget*> regions) : QObject(window) {
    for (QWidget* region : regions) regions_.append(region);
    const auto add = [this, window](const QString& text, const QKeySequence& keys, int step) {
        auto* action = new QAction(text, window);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, guarded([this, step](bool) { move(step); }));
        window->addAction(action);
    };
    add(QStringLiteral("下一个区域"), QKeySequence(Qt::Key_F6), 1);
    add(QStringLiteral("上一个区域"), QKeySequence(Qt::SHIFT | Qt::Key_F6), -1);
}

int RegionCycle::current() const {
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < regions_.size(); ++i)
        if (focus && regions_[i] && (regions_[i] == focus || regions_[i]->isAncestorOf(focus))) return i;
    return -1;
}

QWidget* RegionCycle::first_taker(QWidget* region) {
    // A region that takes the keys itself (the stage) gets them, not one of its editors.
    if (region->focusPolicy() != Qt::NoFocus) return region;
    // The last control that had the keys in the region, while it still takes them.
    QWidget* last = region->focusWidget();
    if (last && last->isVisible() && last->isEnabled() && (last->focusPolicy() & Qt::TabFocus)) return last;
    // Else the first in the tab order.
    for (QWidget* w = region->nextInFocusChain(); w && w != region; w = w->nextInFocusChain()) {
        if (!region->isAncestorOf(w)) continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

void RegionCycle::move(int step) {
    const int count = static_cast<int>(regions_.size());
    if (count == 0) return;
    int at = current();
    if (at < 0) at = step > 0 ? -1 : 0;
    // A region with nothing that takes the keys (hidden, empty) is passed over.
    for (int tried = 0; tried < count; ++tried) {
        at = ((at + step) % count + count) % count;
        QWidget* region = regions_[at];
        if (!region || !region->isVisible()) continue;
        if (QWidget* taker = first_taker(region)) {
            taker->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace tovani
