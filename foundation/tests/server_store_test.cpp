// A company kept on a database server: where its tables are, how the server's tables behave
// where a file's would, and the locks between workstations.
#include "foundation/store/Condition.h"
#include "foundation/store/Connection.h"
#include "foundation/store/ServerStore.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

TEST(ServerAddressTest, ReadsTheAddressesUsersWrite)
{
    struct Case {
        const char *text;
        const char *host;
        int port;
        const char *database;
        const char *user;
        const char *service;
    };
    const Case cases[] = {
        {"postgresql://ksiegowa@serwer.biuro:5433/firma_a", "serwer.biuro", 5433, "firma_a", "ksiegowa", ""},
        {"postgresql://192.168.1.10/firma", "192.168.1.10", 0, "firma", "", ""},
        {"postgres:///firma?host=/var/run/postgresql&port=5432", "/var/run/postgresql", 5432, "firma", "", ""},
        {"postgresql:///firma?service=biuro", "", 0, "firma", "", "biuro"},
        {"postgresql:///qx?host=/tmp/s&port=54329&user=qx", "/tmp/s", 54329, "qx", "qx", ""},
    };
    for (const Case &c : cases) {
        QString error;
        const auto a = ServerAddress::fromUrl(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(a) << c.text << ": " << qPrintable(error);
        EXPECT_EQ(a->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(a->port, c.port) << c.text;
        EXPECT_EQ(a->database, QString::fromUtf8(c.database)) << c.text;
        EXPECT_EQ(a->user, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(a->service, QString::fromUtf8(c.service)) << c.text;
        // Written back and read again, the address is the same.
        const auto again = ServerAddress::fromUrl(a->url());
        ASSERT_TRUE(again) << qPrintable(a->url());
        EXPECT_EQ(*again, *a) << qPrintable(a->url());
    }
}

TEST(ServerAddressTest, RefusesPasswordsAndWhatItCannotUse)
{
    struct Case {
        const char *text;
        const char *says;
    };
    const Case cases[] = {
        {"postgresql://jan:tajne@serwer/firma", "nie może zawierać hasła"},
        {"postgresql://serwer/firma?password=tajne", "nie może zawierać hasła"},
        {"mysql://serwer/firma", "Niepoprawny adres serwera"},
        {"serwer/firma", "Niepoprawny adres serwera"},
        {"postgresql://serwer/firma?kolor=zielony", "Nieznany parametr"},
        {"postgresql://serwer/firma/rok", "Niepoprawna nazwa bazy"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ServerAddress::fromUrl(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.text << ": " << qPrintable(error);
    }
}

TEST(ServerStoreTest, AFolderNamingAServerKeepsEveryTableBelowItThere)
{
    test::TempDir dir;
    const QString company = dir.path() + QStringLiteral("firma/");
    QDir().mkpath(company + QStringLiteral("2026/FIN"));
    const auto address = ServerAddress::fromUrl(QStringLiteral("postgresql://serwer/firma_a"));
    ASSERT_TRUE(ServerStore::writeSettings(company, {*address, QString()}));

    struct Case {
        const char *path;
        const char *schema;
        const char *table;
    };
    const Case cases[] = {
        {"FIRMA.DB", ".", "FIRMA"},
        {"BAZA/PARAMETRY.DB", "BAZA", "PARAMETRY"},
        {"2026/FIN/NAGFAKS.DB", "2026/FIN", "NAGFAKS"},
    };
    for (const Case &c : cases) {
        const auto where = ServerStore::locate(company + QString::fromUtf8(c.path));
        ASSERT_TRUE(where) << c.path;
        EXPECT_EQ(where->server, *address);
        EXPECT_EQ(where->schema, QString::fromUtf8(c.schema)) << c.path;
        EXPECT_EQ(where->table, QString::fromUtf8(c.table)) << c.path;
    }

    // Several companies in one database: each keeps its schemas under its own prefix.
    ASSERT_TRUE(ServerStore::writeSettings(company, {*address, QStringLiteral("firma_b")}));
    EXPECT_EQ(ServerStore::locate(company + QStringLiteral("2026/FIN/NAGFAKS.DB"))->schema, QStringLiteral("firma_b/2026/FIN"));
    EXPECT_EQ(ServerStore::locate(company + QStringLiteral("FIRMA.DB"))->schema, QStringLiteral("firma_b"));

    // Without the settings the folder is files again (unless the whole run is on a server).
    QFile::remove(company + ServerStore::settingsFileName());
    ServerStore::forgetSettings();
    if (!test::onServer())
        EXPECT_FALSE(ServerStore::locate(company + QStringLiteral("FIRMA.DB")));
}

// A table on a server of its own, for the tests below.
class ServerTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        address_ = test::testServer();
        if (!address_)
            GTEST_SKIP() << "brak serwera testowego (QX_TEST_SERWER): scripts/test.sh go uruchamia";
        QString error;
        ASSERT_TRUE(Connection::createServerDatabase(*address_, &error)) << qPrintable(error);
        ASSERT_TRUE(ServerStore::writeSettings(dir.path(), {*address_, QString()}, &error)) << qPrintable(error);
        path = dir.path() + QStringLiteral("ROK/DOK.DB");
        TableDef def(QStringLiteral("DOK"));
        def.alpha(QStringLiteral("RD"), 3)
            .integer(QStringLiteral("NRD"))
            .alpha(QStringLiteral("NAZWA"), 40)
            .money(QStringLiteral("KWOTA"))
            .number(QStringLiteral("ILOSC"))
            .logical(QStringLiteral("ZAPL"))
            .autoIncrement(QStringLiteral("NR"))
            .primary(QStringLiteral("RD;NRD"))
            .index(QStringLiteral("NAZWA"), QStringLiteral("NAZWA"))
            .uniqueNumber(QStringLiteral("dok_number"), {QStringLiteral("RD")}, QStringLiteral("NRD"), QStringLiteral("NR"),
                          QStringLiteral("Numer już jest"));
        ASSERT_TRUE(Table::create(path, def, &error)) << qPrintable(error);
    }

    void add(Table &t, const QString &rd, qint64 nrd, const QString &name)
    {
        t.insert();
        t.setValue(QStringLiteral("RD"), rd);
        t.setValue(QStringLiteral("NRD"), nrd);
        t.setValue(QStringLiteral("NAZWA"), name);
        ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    }

    test::TempDir dir;
    std::optional<ServerAddress> address_;
    QString path;
};

TEST_F(ServerTableTest, KeepsValuesAndOrdersAsTheFilesDo)
{
    EXPECT_TRUE(Table::tableExists(path));
    EXPECT_FALSE(QFile::exists(path)) << "the table is on the server, not in a file";
    Table t;
    ASSERT_TRUE(t.open(path)) << qPrintable(t.lastError());
    t.insert();
    t.setValue(QStringLiteral("RD"), QStringLiteral("AFV"));
    t.setValue(QStringLiteral("NRD"), 1);
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("Żabka & \"Syn\" 'sp'"));
    t.setMoney(QStringLiteral("KWOTA"), Money::fromUnits(123456789012345));
    t.setValue(QStringLiteral("ILOSC"), 2.5);
    t.setValue(QStringLiteral("ZAPL"), true);
    ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    EXPECT_EQ(t.integer(QStringLiteral("NR")), 1) << "automatic numbers start at 1";
    for (const char *name : {"Łódź", "Ala", "ąb", "Zenon", "Ćma", "Bęben"})
        add(t, QStringLiteral("AFV"), t.recordCount() + 1, QString::fromUtf8(name));

    Table again;
    ASSERT_TRUE(again.open(path));
    ASSERT_TRUE(again.findKey({QStringLiteral("AFV"), 1}));
    EXPECT_EQ(again.value(QStringLiteral("KWOTA")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(again.money(QStringLiteral("KWOTA")).units(), 123456789012345);
    EXPECT_DOUBLE_EQ(again.number(QStringLiteral("ILOSC")), 2.5);
    EXPECT_TRUE(again.logical(QStringLiteral("ZAPL")));
    EXPECT_EQ(again.string(QStringLiteral("NAZWA")), QStringLiteral("Żabka & \"Syn\" 'sp'"));
    ASSERT_TRUE(again.findKey({QStringLiteral("AFV"), 2}));
    EXPECT_TRUE(again.isNull(QStringLiteral("KWOTA"))) << "an empty field stays empty";

    // The named index orders by the Polish alphabet, as the files' do.
    ASSERT_TRUE(again.setIndex(QStringLiteral("NAZWA")));
    QStringList names;
    for (again.first(); !again.eof(); again.next())
        names << again.string(QStringLiteral("NAZWA")).left(4);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ala"), QStringLiteral("ąb"), QStringLiteral("Bębe"), QStringLiteral("Ćma"),
                                  QStringLiteral("Łódź"), QStringLiteral("Zeno"), QStringLiteral("Żabk")}));

    // Sums of money are exact.
    const auto sum = again.sum(QStringLiteral("KWOTA"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->toLongLong(), 123456789012345);
}

TEST_F(ServerTableTest, ANumberGivenOnceAndAChangeByAnotherDeskAreRefused)
{
    Table t;
    ASSERT_TRUE(t.open(path));
    add(t, QStringLiteral("AFV"), 1, QStringLiteral("A"));
    t.insert();
    t.setValue(QStringLiteral("RD"), QStringLiteral("AFV"));
    t.setValue(QStringLiteral("NRD"), 1);
    EXPECT_FALSE(t.post());
    t.cancel();
    EXPECT_EQ(t.recordCount(), 1);

    // Another desk changes the record after this cursor read it.
    ASSERT_TRUE(t.findKey({QStringLiteral("AFV"), 1}));
    ASSERT_TRUE(t.edit());
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("moja zmiana"));
    {
        Table other;
        ASSERT_TRUE(other.open(path));
        ASSERT_TRUE(other.updateWhere(Condition::key({QStringLiteral("NRD")}, {1}), {QStringLiteral("NAZWA")},
                                      {QStringLiteral("zmiana innego stanowiska")}));
    }
    EXPECT_FALSE(t.post());
    EXPECT_TRUE(t.lastError().contains(QStringLiteral("zmieniony przez inny program"))) << qPrintable(t.lastError());
}

TEST_F(ServerTableTest, ExclusiveOpeningAndKeptReadOnly)
{
    {
        Table shared;
        ASSERT_TRUE(shared.open(path));
        Table alone;
        EXPECT_FALSE(alone.open(path, Connection::Mode::Exclusive)) << "another cursor has it open";
    }
    {
        Table alone;
        ASSERT_TRUE(alone.open(path, Connection::Mode::Exclusive)) << qPrintable(alone.lastError());
        Table shared;
        EXPECT_FALSE(shared.open(path));
        EXPECT_TRUE(shared.lastError().contains(QStringLiteral("na wyłączność"))) << qPrintable(shared.lastError());
    }
    Table t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.keepReadOnly());
    t.insert();
    t.setValue(QStringLiteral("RD"), QStringLiteral("AFV"));
    EXPECT_FALSE(t.post());
    EXPECT_TRUE(t.lastError().contains(QStringLiteral("tylko do odczytu")));
    t.cancel();
    Table other;
    ASSERT_TRUE(other.open(path));
    EXPECT_FALSE(other.removeWhere({})) << "kept read-only through every cursor of the program";
}

TEST_F(ServerTableTest, DroppedTableIsGoneAndCanBeMadeAgain)
{
    QString error;
    ASSERT_TRUE(Table::dropTable(path, &error)) << qPrintable(error);
    EXPECT_FALSE(Table::tableExists(path));
    Table t;
    EXPECT_FALSE(t.open(path));
    TableDef def(QStringLiteral("DOK"));
    def.alpha(QStringLiteral("X"), 5).primary(QStringLiteral("X"));
    EXPECT_TRUE(Table::create(path, def, &error)) << qPrintable(error);
    EXPECT_FALSE(Table::create(path, def, &error)) << "made once";
    EXPECT_TRUE(error.contains(QStringLiteral("już istnieje")));
}

} // namespace

namespace {

// A server of this test's own, so restarting it cuts no other test's connections.
class PrivateServer {
public:
    PrivateServer() : dir_(QDir::tempPath() + QStringLiteral("/qx-pgtest-XXXXXX"))
    {
        // The server runs as another user when the tests run as root: it must reach its folder.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
        folder_ = dir_.path() + QStringLiteral("/pg");
        const QString out = run(QStringLiteral("start"));
        if (!out.isEmpty())
            address_ = ServerAddress::fromUrl(out.trimmed());
    }
    ~PrivateServer() { run(QStringLiteral("stop")); }
    const std::optional<ServerAddress> &address() const { return address_; }
    bool restart() { return run(QStringLiteral("restart"), true).isNull() == false; }

private:
    QString run(const QString &action, bool emptyIsFine = false)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_PG_PORT"), QString::number(55000 + QCoreApplication::applicationPid() % 2000));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {test::sourceDir() + QStringLiteral("/scripts/pg-server.sh"), action, folder_});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "pg-server.sh " << qPrintable(action) << ": "
                          << qPrintable(QString::fromUtf8(p.readAllStandardError()) + p.errorString());
            return {};
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        return out.isEmpty() && emptyIsFine ? QStringLiteral("") : out;
    }

    QTemporaryDir dir_;
    QString folder_;
    std::optional<ServerAddress> address_;
};

TEST(ServerRestartTest, ALostConnectionIsSaidAndTheNextWriteGoesThrough)
{
    if (!test::testServer())
        GTEST_SKIP() << "brak serwera testowego (QX_TEST_SERWER): scripts/test.sh go uruchamia";
    PrivateServer server;
    ASSERT_TRUE(server.address()) << "the private server did not start";
    const ServerAddress address = server.address()->withDatabase(QStringLiteral("restart"));
    QString error;
    ASSERT_TRUE(Connection::createServerDatabase(address, &error)) << qPrintable(error);
    test::TempDir dir;
    ASSERT_TRUE(ServerStore::writeSettings(dir.path(), {address, QString()}, &error)) << qPrintable(error);
    const QString path = dir.path() + QStringLiteral("DOK.DB");
    TableDef def(QStringLiteral("DOK"));
    def.integer(QStringLiteral("NR")).alpha(QStringLiteral("OPIS"), 20).primary(QStringLiteral("NR"));
    ASSERT_TRUE(Table::create(path, def, &error)) << qPrintable(error);

    Table t;
    ASSERT_TRUE(t.open(path));
    auto add = [&t](int nr) {
        t.insert();
        t.setValue(QStringLiteral("NR"), nr);
        t.setValue(QStringLiteral("OPIS"), QStringLiteral("zapis %1").arg(nr));
        const bool saved = t.post();
        if (!saved)
            t.cancel();
        return saved;
    };
    ASSERT_TRUE(add(1)) << qPrintable(t.lastError());
    ASSERT_TRUE(server.restart());

    // The write that meets the cut connection is refused and says why; nothing of it stays.
    const bool first = add(2);
    if (!first)
        EXPECT_TRUE(t.lastError().contains(QStringLiteral("połączenia"))) << qPrintable(t.lastError());
    // The next one goes through a new connection.
    EXPECT_TRUE(add(3)) << qPrintable(t.lastError());
    t.refresh();
    EXPECT_EQ(t.recordCount(), first ? 3 : 2);
    EXPECT_TRUE(t.findKey({1}));
    EXPECT_TRUE(t.findKey({3}));
}

} // namespace
