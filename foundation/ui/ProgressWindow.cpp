/*
 * Shows the progress of work that keeps the GUI thread busy. start() resets the count and shows
 * the window, step() counts and repaints only once the interval since the last paint has passed,
 * and stop() resets and closes. paintNow() handles the waiting events and then restarts the clock,
 * so the interval runs from the end of a paint.
 */
#include "foundation/ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qx {

ProgressWindow::ProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Postęp ..."));
    setObjectName(QStringLiteral("progressWindow"));

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 0);
    bar_->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(10);
    layout->addWidget(titleLabel_);
    layout->addWidget(bar_);
    setMinimumWidth(380);
    sinceRepaint_.start();
}

void ProgressWindow::start(const QString &title, int maximum)
{
    value_ = 0;
    titleLabel_->setText(title);
    // A maximum of 0 or less gives the range 0 to 0, which Qt draws as a busy bar without a
    // percentage.
    bar_->setRange(0, qMax(0, maximum));
    bar_->setValue(0);
    show();
    raise();
    paintNow();
}

void ProgressWindow::step()
{
    ++value_;
    // More steps than announced do no harm: at step 12 of 10 the bar stays at 10.
    bar_->setValue(qMin(value_, bar_->maximum()));
    if (sinceRepaint_.elapsed() >= repaintIntervalMs_)
        paintNow();
}

void ProgressWindow::stop()
{
    value_ = 0;
    bar_->setValue(0);
    close();
}

QString ProgressWindow::title() const { return titleLabel_->text(); }
int ProgressWindow::value() const { return bar_->value(); }
int ProgressWindow::maximum() const { return bar_->maximum(); }

void ProgressWindow::paintNow()
{
    // Only painting and timers: a click during the work must not start a second command.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceRepaint_.start();
}

} // namespace qx
