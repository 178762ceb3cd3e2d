#pragma once

#include <QWidget>

class QProgressBar;

namespace qx {

// Shown while a program opens its data: the picture, the program's name and a bar that the
// start-up advances after each stage.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const QString &programName, QWidget *parent = nullptr);

    // Moves the bar forward by the given amount (of 100) and paints it at once, because
    // start-up runs before the event loop does.
    void advance(int amount);
    int progress() const;

private:
    QProgressBar *bar_;
};

} // namespace qx
