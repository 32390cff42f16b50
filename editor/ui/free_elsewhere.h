#pragma once
// What holds a million small parts (a large tree's measures) takes hundreds
// of milliseconds to free; it is freed on a pool thread, so the window does
// not wait for it.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QThreadPool>

namespace tovani {

template <class T>
void free_elsewhere(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start(std::function<void()>([held = std::move(held)]() mutable { held.reset(); }));
}

}  // namespace tovani
