// The e-invoice service from the command line: ksef-settings, ksef-send and ksef-receive on a
// demo company against the fake service on 127.0.0.1.
#include "apps/cli/tests/CliRun.h"
#include "exchange/ksef/tests/FakeKsefService.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "invoicing/documents/KsefState.h"
#include "qx/FieldNames.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Takes the e-invoice commands through a whole exchange with a fake service: the token is saved,
// invoices are sent singly and in a batch, and a purchase is received. The fixture builds a demo
// company, starts the fake with that company's tax number and this token, and points the tool at
// it through environment variables, which child processes inherit. Helper add makes an invoice and
// returns its key, and stored reads a field back by that key. The stages form one long test
// because later ones use the token, numbers and files left by earlier ones.
const QString kToken = QStringLiteral("20261201-EC-FEDCBA9876543210-0000000001|sekret-cli");

// Works like cli, but feeds the input to the tool's standard input, so the token need not appear
// among the arguments.
Result cliWithInput(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral(QX_CLI), args);
    p.write(input);
    // Tells the tool that the input has ended. A tool reading to the end would otherwise wait
    // until the 60 second limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class CliKsef : public ::testing::Test {
protected:
    // The order is fixed: the company must exist before its NIP can be read, the fake needs the
    // NIP, and the variables need the fake's address. They must be set before the tool is started
    // against the service.
    void SetUp() override
    {
        const Result r = cli({QStringLiteral("demo"), work, QStringLiteral("--documents"), QStringLiteral("20"),
                              QStringLiteral("--rok"), QStringLiteral("2026"), QStringLiteral("--seed"), QStringLiteral("5")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        qx::Table company;
        ASSERT_TRUE(company.open(work + QStringLiteral("FIRMA.DB")));
        company.first();
        // Keeps digits only, so a number written 525-000-10-90 becomes 5250001090. The length
        // check below stops the test if ten digits do not remain.
        for (const QChar c : company.string(qx::fld::NIP))
            if (c.isDigit())
                nip += c;
        ASSERT_EQ(nip.size(), 10);
        fake = std::make_unique<qx::test::FakeKsefService>(nip, kToken);
        qputenv("QX_CONFIG", config.path().toUtf8());
        qputenv("QX_KSEF_ADRES", fake->address().toUtf8());
    }
    // The variables belong to the whole test process, so leaving them set would point later tests
    // at a fake that is gone. GoogleTest calls this even when SetUp fails.
    void TearDown() override
    {
        qunsetenv("QX_CONFIG");
        qunsetenv("QX_KSEF_ADRES");
    }
    // Adds a March sales invoice; its key.
    QString add(const QString &buyerNip)
    {
        const QString file = work + QStringLiteral("dokument.txt");
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Nabywca ONIP=%1 OUL=Długa_5 OKOD=90-001 "
                               "OMIEJSC=Łódź\nNAZWA=Usługa ILOSC=1 CENA=100.00 SVAT=23\n")
                    .arg(buyerNip)
                    .toUtf8());
        f.close();
        // The year is passed explicitly because the company holds 2026, whatever today's date is.
        const Result r = cli({QStringLiteral("add"), work, file, QStringLiteral("rok"), QStringLiteral("2026")});
        // An EXPECT and not an ASSERT, since ASSERT macros return without a value and cannot be
        // used in a method that returns a QString.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The document just made: the highest AUTO of the register.
        qx::Table t;
        t.open(work + QStringLiteral("2026/FIN/NAGFAKS.DB"));
        // Descending order on AUTO makes the first match the newest row. The demo company may
        // already hold AFV invoices, so the number cannot be assumed.
        const auto values = t.firstValues({qx::fld::MC, qx::fld::NRD}, qx::Condition().equal(qx::fld::RD, QStringLiteral("AFV")),
                                          {QStringLiteral("AUTO")}, qx::Table::Order::Descending);
        EXPECT_TRUE(values && values->size() == 2);
        if (!values || values->size() != 2)
            return {};
        const QString month = values->at(0).toString().trimmed();
        // MC is left out when the stored month is blank. With month 03 and number 5 the key is
        // "RD=AFV ROK=2026 MC=03 NRD=5".
        return QStringLiteral("RD=AFV ROK=2026 ") + (month.isEmpty() ? QString() : QStringLiteral("MC=") + month + u' ')
            + QStringLiteral("NRD=") + QString::number(values->at(1).toLongLong());
    }
    // A field of the document of a key.
    QString stored(const QString &key, const QString &field)
    {
        QString month;
        qint64 number = 0;
        // Takes the key apart again: mid(3) and mid(4) drop "MC=" and "NRD=". The other parts are
        // skipped, as the register and year are fixed here.
        for (const QString &part : key.split(u' ')) {
            if (part.startsWith(QStringLiteral("MC=")))
                month = part.mid(3);
            if (part.startsWith(QStringLiteral("NRD=")))
                number = part.mid(4).toLongLong();
        }
        qx::Table t;
        t.open(work + QStringLiteral("2026/FIN/NAGFAKS.DB"));
        qx::Condition where = qx::Condition().equal(qx::fld::RD, QStringLiteral("AFV")).equal(qx::fld::NRD, number);
        // Numbers may repeat from month to month, so a month in the key has to narrow the search.
        if (!month.isEmpty())
            where.equal(qx::fld::MC, month);
        // An absent row and an empty field both come back as an empty string.
        return t.firstValue(field, where).value_or(QVariant()).toString().trimmed();
    }

    // Settings get a directory apart from the company's. As work is initialised from dir, dir must
    // be declared first.
    qx::test::TempDir dir, config;
    const QString work = dir.path();
    QString nip;
    std::unique_ptr<qx::test::FakeKsefService> fake;
};

TEST_F(CliKsef, SettingsSendAndReceive)
{
    // Nothing works before the token is given.
    const QString good = add(QStringLiteral("7740001454"));
    Result r = cli(QStringList{QStringLiteral("ksef-send"), work} + good.split(u' '));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Brak tokena KSeF"))) << r.err.toStdString();

    r = cliWithInput({QStringLiteral("ksef-settings"), work, QStringLiteral("--environment"), QStringLiteral("test"),
                      QStringLiteral("--token-stdin")},
                     kToken.toUtf8() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("zapisany"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("test"))) << r.out.toStdString();
    // Gathers the output of the commands run from the saving of the token to the first receive,
    // for the search for the token at the end.
    QStringList printed{r.out, r.err};

    // One accepted, one refused: each line says which; the exit code says not all went.
    const QString bad = add(QStringLiteral("1234567890"));
    // Both keys go in one call, so a refusal of one must not keep the other from being accepted.
    r = cli(QStringList{QStringLiteral("ksef-send"), work} + good.split(u' ') + bad.split(u' '));
    printed << r.out << r.err;
    EXPECT_EQ(r.exitCode, 1);
    const QString number = stored(good, qx::fld::KSEF);
    EXPECT_TRUE(qx::KsefState::isValidNumber(number)) << r.out.toStdString() << r.err.toStdString();
    // The printed number must be the one stored with the document.
    EXPECT_TRUE(r.out.contains(QStringLiteral("przyjęta\t") + number)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("odrzucona\t450"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nie przyjęto w KSeF dokumentów: 1"))) << r.err.toStdString();
    // The state field ends as O for the refused document and P for the accepted one.
    EXPECT_EQ(stored(bad, qx::fld::STANKSEF), QStringLiteral("O"));
    EXPECT_EQ(stored(good, qx::fld::STANKSEF), QStringLiteral("P"));

    // Asked for a batch session: the documents go in one package, each with its own answer.
    const QString third = add(QStringLiteral("7740001454")), fourth = add(QStringLiteral("7740001454"));
    r = cli(QStringList{QStringLiteral("ksef-send"), work, QStringLiteral("--wsadowo")} + third.split(u' ') + fourth.split(u' '));
    printed << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString &doc : {third, fourth}) {
        const QString given = stored(doc, qx::fld::KSEF);
        EXPECT_TRUE(qx::KsefState::isValidNumber(given)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("przyjęta\t") + given)) << r.out.toStdString();
    }
    // One batch for two documents shows that they shared a session, and also that the earlier send
    // without --wsadowo opened none.
    EXPECT_EQ(fake->batchesOpened(), 1);

    // A supplier's invoice: our own accepted file with the parties swapped.
    QByteArray xml = fake->invoiceBytes(number);
    ASSERT_FALSE(xml.isEmpty());
    // Swaps the two numbers by way of a placeholder. Replacing ours with 7740001454 directly would
    // leave both parties alike, and the next replacement would then change both. Each replace
    // edits xml in place and returns it, so the steps run in the order written.
    xml.replace(QByteArray("<NIP>" + nip.toLatin1() + "</NIP>"), "<NIP>SELLER</NIP>")
        .replace("<NIP>7740001454</NIP>", QByteArray("<NIP>" + nip.toLatin1() + "</NIP>"))
        .replace("<NIP>SELLER</NIP>", "<NIP>7740001454</NIP>");
    // The date of 12 March falls inside the range asked for below. The returned number identifies
    // the purchase in the table later.
    const QString purchase = fake->addPurchase(QStringLiteral("7740001454"), QDate(2026, 3, 12), xml);
    const QStringList receive{QStringLiteral("ksef-receive"), work, QStringLiteral("--from"), QStringLiteral("2026.03.01"),
                              QStringLiteral("--to"), QStringLiteral("2026.03.31"), QStringLiteral("--register"), QStringLiteral("CFZ")};
    r = cli(receive);
    printed << r.out << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Pobrane:\t1"))) << r.out.toStdString();
    // The same request again must fetch nothing and report the invoice as already registered.
    r = cli(receive);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Pobrane:\t0"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Już w rejestrze:\t1"))) << r.out.toStdString();
    qx::Table t;
    t.open(work + QStringLiteral("2026/FIN/NAGFAKS.DB"));
    // Counts by the purchase's number, so a duplicate from the second run would give 2. A failed
    // count gives -1.
    EXPECT_EQ(t.count(qx::Condition().equal(qx::fld::KSEF, purchase)).value_or(-1), 1);

    // Wrong input: a clear message and exit code 1.
    const struct {
        QStringList args;
        const char *said;
    } cases[] = {
        {{QStringLiteral("ksef-receive"), work, QStringLiteral("--from"), QStringLiteral("2026.02.30"), QStringLiteral("--to"),
          QStringLiteral("2026.03.31"), QStringLiteral("--register"), QStringLiteral("CFZ")},
         "Nieprawidłowa data"},
        {{QStringLiteral("ksef-settings"), work, QStringLiteral("--environment"), QStringLiteral("inne")}, "Nieznane środowisko"},
        {{QStringLiteral("ksef-send"), work}, "Podaj dokument"},
        {QStringList{QStringLiteral("ksef-send"), work, QStringLiteral("--wsadowo"), QStringLiteral("--online")} + good.split(u' '),
         "Podaj dokument"},
    };
    // In turn: 30 February, an unknown environment, no document at all, and --wsadowo together
    // with --online. The last is refused with the same message although a document is given.
    for (const auto &c : cases) {
        r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.said;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
    }
    // Searching for the first 20 characters, "20261201-EC-FEDCBA98", also catches a token printed
    // in shortened form, as long as that much of it remains.
    for (const QString &text : printed)
        EXPECT_FALSE(text.contains(kToken.left(20))) << text.toStdString();
}

} // namespace
