#pragma once

#include "foundation/core/Progress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qx {

// The one window every long operation reports to: a title line and a bar. Modeless; the work
// keeps the GUI thread, so the window paints itself between steps, but not more often than the
// repaint interval, so that a step costs next to nothing.
class ProgressWindow : public QWidget, public Progress {
    Q_OBJECT
public:
    static constexpr int DefaultRepaintIntervalMs = 50;

    explicit ProgressWindow(QWidget *parent = nullptr);

    void start(const QString &title, int maximum) override;
    void step() override;
    void stop() override;

    QString title() const;
    int value() const;
    int maximum() const;
    void setRepaintInterval(int milliseconds) { repaintIntervalMs_ = milliseconds; }

private:
    void paintNow();

    QLabel *titleLabel_;
    QProgressBar *bar_;
    QElapsedTimer sinceRepaint_;
    int repaintIntervalMs_ = DefaultRepaintIntervalMs;
    int value_ = 0;
};

} // namespace qx
