#pragma once
// A button that a widget paints instead of holding a child widget for it (a
// card's ↑ ↓ ✕, a slot's "+ 添加积木"): to a screen reader it is a button of
// its own, pressed by the same click the mouse gives.

#include <functional>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>

namespace tovani {

class PaintedButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `face` says where the button lies in `owner`; an empty face means it is gone.
    PaintedButton(QWidget* owner, QString name, std::function<QRect()> face);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> owner_;
    QString name_;
    std::function<QRect()> face_;
};

// The painted buttons of one widget, made when first asked for and kept
// with the widget's interface (the accessibility cache names them by id).
class PaintedButtons {
public:
    PaintedButtons() = default;
    PaintedButtons(const PaintedButtons&) = delete;
    PaintedButtons& operator=(const PaintedButtons&) = delete;
    ~PaintedButtons();
    // Button `i` of `count`; `make` builds one the first time.
    QAccessibleInterface* at(int i, int count, const std::function<PaintedButton*(int)>& make);
    // Its index, or -1 when `button` is none of these.
    int index_of(const QAccessibleInterface* button) const;

private:
    std::vector<QAccessible::Id> ids_;
};

// A left click at `pos` in `widget`, as the mouse gives it.
void click_in(QWidget* widget, const QPoint& pos);

}  // namespace tovani
