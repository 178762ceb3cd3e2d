/*
 * Turns QX_HOME, or a default when it is unset or empty, into an absolute path ending in one
 * slash.
 */
#include "foundation/startup/WorkingDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace qx {

QString WorkingDirectory::resolve()
{
    QString dir = qEnvironmentVariable("QX_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QX");
    // cleanPath strips a trailing slash except from "/", hence the test below.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace qx
