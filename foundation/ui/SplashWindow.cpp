/*
 * Shows a small start-up window with a logo, the program's name and a progress bar running from 0
 * to 100. The bar itself holds the progress: advance() adds to its value and progress() reads it
 * back.
 */
#include "foundation/ui/SplashWindow.h"

#include "foundation/ui/LogoWidget.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qx {

// The flags ask for a title bar without the usual close button, so the window is not offered for
// closing during start-up.
SplashWindow::SplashWindow(const QString &programName, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Dzień dobry"));
    setObjectName(QStringLiteral("splashWindow"));

    auto *logo = new LogoWidget(this);

    auto *name = new QLabel(QStringLiteral("Program ") + programName, this);
    name->setObjectName(QStringLiteral("programLabel"));
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    name->setFont(nameFont);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(16);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(name);
    layout->addWidget(bar_);
    setMinimumWidth(340);
}

void SplashWindow::advance(int amount)
{
    // QProgressBar ignores a value outside its range, so the sum is clamped: at 95, advancing by
    // 10 gives 100, where an unclamped 105 would leave the bar at 95.
    bar_->setValue(qBound(bar_->minimum(), bar_->value() + amount, bar_->maximum()));
    if (bar_->isVisible())
        bar_->repaint();
}

int SplashWindow::progress() const { return bar_->value(); }

} // namespace qx
