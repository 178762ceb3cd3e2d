#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace qx::test {

// Acts on the next modal window of the given type once it is shown (a dialog's exec() does not
// return to the test until it closes). Gives up quietly after the timeout, so a window that
// never opens leaves the expectations that follow to fail. The watch ends with the returned
// object, so it never reaches into a later test.
template <class Window>
[[nodiscard]] std::unique_ptr<QTimer> whenModalShown(std::function<void(Window *)> act, int timeoutMs = 5000)
{
    auto owned = std::make_unique<QTimer>();
    QTimer *timer = owned.get();
    timer->setInterval(20);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        if (window)
            act(window);
    });
    timer->start();
    return owned;
}

} // namespace qx::test
