/*
 * Uses QX_CONFIG when it is not empty, otherwise QX under the generic configuration location; the
 * folder is not created here.
 */
#include "foundation/core/ConfigFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace qx {

QString userConfigFolder()
{
    QString dir = qEnvironmentVariable("QX_CONFIG");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QX");
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

} // namespace qx
