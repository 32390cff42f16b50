#pragma once
// The boundary for failures inside event handlers: Qt must never see an
// exception, so every handler runs through run_guarded, which reports the
// failure on standard error and lets the editor go on.

#include <exception>
#include <functional>
#include <utility>

#include <QApplication>

namespace tovani {

// Writes the failure of a callback to standard error.
void report_callback_failure(std::exception_ptr failure);

// Runs `fn`; a failure is reported and swallowed.
void run_guarded(const std::function<void()>& fn);

// Wraps a callable for connect(): the call runs through run_guarded.
template <class F>
auto guarded(F fn) {
    return [fn = std::move(fn)](auto&&... args) { run_guarded([&] { fn(std::forward<decltype(args)>(args)...); }); };
}

// Last line of defence for event handlers that do not guard themselves.
class TovaniApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tovani
