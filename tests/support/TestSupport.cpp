#include "tests/support/TestSupport.h"

#include "foundation/store/ServerStore.h"

#include <QDir>
#include <QUuid>

namespace qx::test {

bool onServer() { return ServerStore::defaultServer().has_value(); }

std::optional<ServerAddress> testServer()
{
    QString text = qEnvironmentVariable("QX_TEST_SERWER");
    if (text.isEmpty())
        text = qEnvironmentVariable("QX_SERWER");
    if (text.isEmpty())
        return std::nullopt;
    auto address = ServerAddress::fromUrl(text);
    if (!address)
        return std::nullopt;
    return address->withDatabase(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16));
}

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/qx-test-XXXXXX")) {}

QString sharedDir()
{
    const QString env = qEnvironmentVariable("QX_SHARED_DIR");
    return env.isEmpty() ? QStringLiteral("../shared") : env;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("QX_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(QX_SOURCE_TREE) : env;
}

} // namespace qx::test
