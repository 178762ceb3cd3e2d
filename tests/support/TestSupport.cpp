#include "tests/support/TestSupport.h"

#include "foundation/store/ServerStore.h"

#include <QProcess>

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
    return env.isEmpty() ? QStringLiteral(QX_DEFAULT_SHARED_DIR) : env;
}

QString schemaErrors(const QString &xmlFile, const QString &schema)
{
    const QString schemas = QDir(sharedDir()).absoluteFilePath(QStringLiteral("schemas"));
    QProcess lint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The VAT-7 schemas import attachment schemas that were never published with them: their
    // catalog maps those to placeholders that refuse any attachment and chains to the main one.
    const bool declaration = schema.startsWith(QLatin1String("vat7"));
    env.insert(QStringLiteral("XML_CATALOG_FILES"),
               schemas + (declaration ? QStringLiteral("/catalog-vat7-stubs.xml") : QStringLiteral("/catalog.xml")));
    lint.setProcessEnvironment(env);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           schemas + QLatin1Char('/') + schema, xmlFile});
    if (!lint.waitForFinished(120000))
        return QStringLiteral("xmllint did not run: ") + lint.errorString();
    const QString said = QString::fromUtf8(lint.readAllStandardError());
    return lint.exitCode() == 0 ? QString() : said.isEmpty() ? QStringLiteral("xmllint failed") : said;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("QX_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(QX_SOURCE_TREE) : env;
}

} // namespace qx::test
