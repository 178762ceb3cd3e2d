#include "foundation/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qx {

void fitToScreen(QWidget *window, QSize wanted)
{
    QSize room = wanted;
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        // The frame and the title bar take their part of the screen too.
        const QSize available = screen->availableGeometry().size() - QSize(16, 40);
        room = room.boundedTo(available);
    }
    window->resize(room.expandedTo(window->minimumSizeHint()));
}

} // namespace qx
