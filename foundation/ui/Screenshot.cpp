#include "foundation/ui/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace qx {

bool saveScreenshot(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    // A window that was never shown has not laid itself out yet.
    if (!widget->isVisible()) {
        widget->ensurePolished();
        if (QLayout *layout = widget->layout())
            layout->activate();
        widget->adjustSize();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget->grab().save(path);
}

} // namespace qx
