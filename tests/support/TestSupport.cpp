/*
 * Support for the test programs: databases on a server for one run, temporary directories, and the
 * external tools xmllint and pdftotext. ServerRun creates the run's database and points QX_SERWER
 * at it, testServer() hands out further addresses and notes them in a list under a mutex, and
 * ServerRun's destructor drops both kinds. ServerRun must therefore exist before the first table
 * is opened on the server.
 */
#include "tests/support/TestSupport.h"

#include "foundation/store/Connection.h"
#include "foundation/store/ServerStore.h"

#include <QProcess>

#include <QDir>
#include <QMutex>
#include <QUuid>

#include <cstring>
#include <iostream>

namespace qx::test {

namespace {

QString freshName(const char *prefix)
{
    // Sixteen of the 32 hexadecimal digits of a random UUID keep the name short, while programs
    // running at the same time still do not meet.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// The databases testServer() handed out, removed when the run ends.
struct HandedOut {
    QMutex mutex;
    QList<ServerAddress> databases;
};
HandedOut &handedOut()
{
    // Built at the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static HandedOut list;
    return list;
}

} // namespace

bool onServer() { return ServerStore::defaultServer().has_value(); }

std::optional<ServerAddress> testServer()
{
    // QX_TEST_SERWER wins over QX_SERWER, so a run that keeps its tables in files can still test
    // the server.
    QString text = qEnvironmentVariable("QX_TEST_SERWER");
    if (text.isEmpty())
        text = qEnvironmentVariable("QX_SERWER");
    if (text.isEmpty())
        return std::nullopt;
    auto address = ServerAddress::fromUrl(text);
    if (!address)
        return std::nullopt;
    const ServerAddress own = address->withDatabase(freshName("t_"));
    QMutexLocker lock(&handedOut().mutex);
    // Noted before the caller sees the address, so whatever is created under this name is dropped
    // at the end of the run.
    handedOut().databases << own;
    return own;
}

ServerRun::ServerRun(int argc, char **argv)
{
    // The 18 characters compared are the whole flag, so a form with a value after it, such as
    // "=1", matches too.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    const QString text = qEnvironmentVariable("QX_SERWER");
    if (text.isEmpty())
        return;
    const auto server = ServerAddress::fromUrl(text);
    if (!server)
        return;
    const ServerAddress own = server->withDatabase(freshName("r_"));
    QString error;
    if (!Connection::createServerDatabase(own, &error)) {
        std::cerr << "Baza przebiegu testów nie powstała, testy użyją wspólnej: " << error.toStdString() << std::endl;
        return;
    }
    // Set after the database was really created, so the destructor does not try to drop one that
    // was not made.
    own_ = own;
    // Read by the store at its first server table, and by every program the tests start.
    qputenv("QX_SERWER", own.url().toUtf8());
}

ServerRun::~ServerRun()
{
    QList<ServerAddress> databases;
    {
        QMutexLocker lock(&handedOut().mutex);
        // Taking the list out under the lock lets the dropping below run without holding it.
        databases.swap(handedOut().databases);
    }
    if (own_)
        databases << *own_;
    for (const ServerAddress &database : std::as_const(databases)) {
        QString error;
        if (!Connection::dropServerDatabase(database, &error))
            std::cerr << error.toStdString() << std::endl;
    }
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
    // Two minutes at most; a missing xmllint and a timeout both end here with the process's own
    // error text.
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

QString pdfText(const QString &file, PdfText how)
{
    QProcess p;
    QStringList args;
    if (how == PdfText::Layout)
        args << QStringLiteral("-layout");
    // The final "-" makes pdftotext write to standard output, which is read below.
    p.start(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"));
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qx::test
