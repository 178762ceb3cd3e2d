#include "tests/support/TestSupport.h"

#include <QDir>

namespace qx::test {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/qx-test-XXXXXX")) {}

QString sharedDir()
{
    const QString env = qEnvironmentVariable("QX_SHARED_DIR");
    return env.isEmpty() ? QStringLiteral("../shared") : env;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("QX_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(".") : env;
}

} // namespace qx::test
