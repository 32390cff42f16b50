/*
 * Catches exceptions from callbacks and from event delivery, and writes them to standard error so
 * they never reach Qt.
 */
#include "editor/ui/callback_guard.h"

#include <iostream>

namespace tovani {

void report_callback_failure(std::exception_ptr failure) {
    try {
        // Rethrowing lets the handlers tell a std::exception, whose message is printed, from any
        // other thrown value.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        std::cerr << "Tovani：事件处理出错：" << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Tovani：事件处理出错（未知错误）" << std::endl;
    }
}

void run_guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        report_callback_failure(std::current_exception());
    }
}

bool TovaniApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_callback_failure(std::current_exception());
        return false;
    }
}

}  // namespace tovani
