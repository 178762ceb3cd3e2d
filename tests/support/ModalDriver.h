#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace qx::test {

// Runs `act` on the next modal window of type W once it is open (a dialog's exec() does not
// return to the test until it closes). Gives up after a few seconds so that a fault cannot
// hang the test; `seen` says whether the window came. The watch ends with the object, so it
// never reaches into a later test.
template <class W>
class WhenModal {
public:
    explicit WhenModal(std::function<void(W *)> act, int timeoutMs = 5000) : act_(std::move(act))
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this, timeoutMs] {
            auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!window) {
                if (clock_.elapsed() > timeoutMs)
                    timer_.stop();
                return;
            }
            timer_.stop();
            seen = true;
            act_(window);
        });
        timer_.start(10);
    }
    WhenModal(const WhenModal &) = delete;
    WhenModal &operator=(const WhenModal &) = delete;

    bool seen = false;

private:
    std::function<void(W *)> act_;
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace qx::test
