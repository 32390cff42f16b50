#pragma once
// A small modal window shown while the interface waits for a fetch or a
// script: the event loop keeps running behind it, so the heartbeat goes on,
// but the user cannot start anything else.

#include <QDialog>

class QLabel;

namespace tovani {

class BusyWindow : public QDialog {
    Q_OBJECT
public:
    BusyWindow(QWidget* parent, const QString& text);
    void set_text(const QString& text);

protected:
    // The window goes away only when the work is done.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_;
    bool closing_ = false;

    friend class BusyScope;
};

// Shows the window for the life of the scope, from a moment after its start.
class BusyScope {
public:
    BusyScope(QWidget* parent, const QString& text);
    ~BusyScope();
    BusyWindow* window() const { return window_; }

private:
    BusyWindow* window_;
};

}  // namespace tovani
