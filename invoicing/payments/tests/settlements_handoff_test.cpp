#include "invoicing/payments/SettlementsHandOff.h"
#include "qx/FieldNames.h"

#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"

#include <QFile>
#include <QFileInfo>

namespace qx::test {
namespace {

const char *const ProgramVariable = "QX_SETTLEMENTS_PROGRAM";

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class SettlementsHandOffTest : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        qunsetenv(ProgramVariable);
        InvoiceRulesFixture::SetUp();
        ctx.companyDirectory = dir.path();
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        rd.insert();
        rd.setValue(fld::RD, QStringLiteral("CT"));
        rd.setValue(fld::NAZWA, QStringLiteral("CT"));
        rd.setValue(fld::L1, true);
        rd.setValue(fld::L3, true);
        ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        session = std::make_unique<DocumentSession>(*dm);
        setPricing(true);
        touch(dir.file(QStringLiteral("Rema.exe")));
    }
    void TearDown() override { qunsetenv(ProgramVariable); }

    // A numbered document of 36.90 gross (3 × 10.00 at 23 %), unpaid, of the contractor.
    void document(const QString &rd, const QString &contractor)
    {
        ASSERT_TRUE(session->create(rd));
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::SVAT, QStringLiteral("23")));
        ASSERT_TRUE(session->setLineField(fld::ILOSC, 3.0));
        ASSERT_TRUE(session->setLineMoney(fld::CENA, money("10.00")));
        ASSERT_EQ(dm->headers.money(fld::KWOTA), money("36.90"));
        ASSERT_TRUE(session->setHeaderField(fld::ONR, contractor));
        ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.04.03")));
        ASSERT_TRUE(session->setHeaderField(fld::DATAS, QStringLiteral("2026.04.01")));
        ASSERT_TRUE(session->setHeaderField(fld::TERMINZ, QStringLiteral("2026.04.17")));
        ASSERT_TRUE(session->setHeaderField(fld::ZBANK, QStringLiteral("FV 12/04/2026")));
        ASSERT_TRUE(session->setHeaderMoney(fld::KWOTAZ, money("6.90")));
    }

    QString dekretFile() const { return SettlementsHandOff::dekretPath(ctx) + QStringLiteral(".DB"); }
    QString indeksFile() const { return SettlementsHandOff::indeksPath(ctx) + QStringLiteral(".DB"); }

    // Appends a settlements record as the settlements program itself would.
    void addRecord(qint64 id, const char *ozns, const char *wn2, const char *ma2, const char *kwotar,
                   QVariant idDekr = {})
    {
        QString error;
        ASSERT_TRUE(DataTree::ensureTable(SettlementsHandOff::dekretPath(ctx), SettlementsHandOff::dekretTable(), &error));
        Table t;
        ASSERT_TRUE(t.open(dekretFile()));
        t.insert();
        t.setValue(QStringLiteral("ID_DEK"), id);
        t.setValue(QStringLiteral("OZNS"), QLatin1String(ozns));
        t.setValue(QStringLiteral("WN2"), QLatin1String(wn2));
        t.setValue(QStringLiteral("MA2"), QLatin1String(ma2));
        t.setMoney(QStringLiteral("kwota"), money(kwotar));
        t.setMoney(QStringLiteral("kwotar"), money(kwotar));
        t.setValue(QStringLiteral("ID_DEKR"), idDekr);
        ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    }

    struct IndexEntry {
        QString nal, zob;
        int count = 0;
    };
    IndexEntry indexOf(const QString &contractor)
    {
        IndexEntry e;
        Table t;
        if (!t.open(indeksFile()))
            return e;
        for (t.first(); !t.eof(); t.next())
            if (t.string(fld::NR) == contractor && t.string(fld::ROK) == QStringLiteral("2026")) {
                ++e.count;
                e.nal = t.string(QStringLiteral("NAL"));
                e.zob = t.string(QStringLiteral("ZOB"));
            }
        return e;
    }

    std::unique_ptr<DocumentSession> session;
};

TEST_F(SettlementsHandOffTest, ProgramPresenceFollowsTheVariableOrTheWorkingDirectory)
{
    QFile::remove(dir.file(QStringLiteral("Rema.exe")));
    touch(dir.file(QStringLiteral("other.bin")));
    const struct {
        const char *variable; // nullptr: not set
        const char *fileInWorkingDirectory;
        bool present;
    } cases[] = {
        {nullptr, nullptr, false},
        {nullptr, "Rema.exe", true},
        {nullptr, "rema", true},
        {"other.bin", nullptr, true},
        {"missing.bin", "Rema.exe", false}, // the variable decides alone when set
        {"", "rema", true},                 // an empty variable counts as not set
    };
    for (const auto &c : cases) {
        QFile::remove(dir.file(QStringLiteral("Rema.exe")));
        QFile::remove(dir.file(QStringLiteral("rema")));
        if (c.fileInWorkingDirectory)
            touch(dir.file(QLatin1String(c.fileInWorkingDirectory)));
        if (c.variable)
            qputenv(ProgramVariable, c.variable);
        else
            qunsetenv(ProgramVariable);
        EXPECT_EQ(SettlementsHandOff::programPresent(ctx), c.present)
            << (c.variable ? c.variable : "(unset)") << " / "
            << (c.fileInWorkingDirectory ? c.fileInWorkingDirectory : "(none)");
    }
    // An absolute path is taken as it is.
    qputenv(ProgramVariable, dir.file(QStringLiteral("other.bin")).toLocal8Bit());
    EXPECT_TRUE(SettlementsHandOff::programPresent(ctx));
}

TEST_F(SettlementsHandOffTest, WithoutTheProgramNothingIsWritten)
{
    QFile::remove(dir.file(QStringLiteral("Rema.exe")));
    document(QStringLiteral("AT"), QStringLiteral("K1"));
    EXPECT_FALSE(SettlementsHandOff::run(*dm, false));
    EXPECT_FALSE(Table::tableExists(dekretFile()));
    EXPECT_FALSE(Table::tableExists(indeksFile()));
    EXPECT_EQ(dm->headers.string(fld::DATAZ), QString());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SettlementsHandOffTest, BlankContractorIsRefusedWithAMessage)
{
    document(QStringLiteral("AT"), QStringLiteral("   "));
    messages.clear();
    EXPECT_FALSE(SettlementsHandOff::run(*dm, false));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Brak poprawnego numeru kontrahenta, pozycja nie zostanie zaksięgowana w rozrachunkach !!!"));
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Błąd kontrahneta!  "));
    EXPECT_FALSE(Table::tableExists(dekretFile()));
    EXPECT_EQ(dm->headers.string(fld::DATAZ), QString());
}

TEST_F(SettlementsHandOffTest, FullyPaidDocumentIsNotHandedOver)
{
    document(QStringLiteral("AT"), QStringLiteral("K1"));
    ASSERT_TRUE(session->setHeaderMoney(fld::KWOTAZ, money("36.90")));
    EXPECT_FALSE(SettlementsHandOff::run(*dm, false));
    EXPECT_FALSE(Table::tableExists(dekretFile()));
}

TEST_F(SettlementsHandOffTest, SalesAndPurchaseRecordsGoToTheirSides)
{
    const struct {
        const char *rd;
        bool purchase;
        const char *ozns;
        const char *filled[4];   // contractor, date, document, due date fields
        const char *expected[4]; // their values
        const char *blank[4];    // the other side's fields
    } cases[] = {
        {"AT", false, "N", {"WN2", "WNDATAD", "WNDOKUMENT", "WNDATAT"}, {"K1", "2026-04-03", "1", "2026-04-17"},
         {"MA2", "MADATAD", "MADOKUMENT", "MADATAT"}},
        {"CT", true, "Z", {"MA2", "MADATAD", "MADOKUMENT", "MADATAT"}, {"K1", "2026-04-01", "FV 12/04/2026", "2026-04-17"},
         {"WN2", "WNDATAD", "WNDOKUMENT", "WNDATAT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rd);
        Table::dropTable(dekretFile());
        document(QLatin1String(c.rd), QStringLiteral("K1"));
        messages.clear();
        ASSERT_TRUE(SettlementsHandOff::run(*dm, c.purchase)) << qPrintable(messages.texts().join(QLatin1Char('|')));
        EXPECT_EQ(dm->headers.string(fld::DATAZ), QStringLiteral("R"));
        Table t;
        ASSERT_TRUE(t.open(dekretFile()));
        ASSERT_EQ(t.recordCount(), 1);
        t.first();
        EXPECT_EQ(t.integer(QStringLiteral("ID_DEK")), 1);
        EXPECT_EQ(t.string(fld::ROK), QStringLiteral("2026"));
        EXPECT_EQ(t.money(QStringLiteral("kwota")), money("36.90"));
        EXPECT_EQ(t.money(QStringLiteral("kwotar")), money("36.90"));
        EXPECT_EQ(t.string(QStringLiteral("OZNS")), QLatin1String(c.ozns));
        EXPECT_TRUE(t.isNull(QStringLiteral("ID_DEKR")));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.string(QLatin1String(c.filled[i])), QLatin1String(c.expected[i])) << c.filled[i];
            EXPECT_EQ(t.string(QLatin1String(c.blank[i])), QString()) << c.blank[i];
        }
        t.close();
        // The marked document is saved, not only shown.
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        ASSERT_TRUE(h.locate({QStringLiteral("RD"), QStringLiteral("NRD")}, {QLatin1String(c.rd), 1}));
        EXPECT_EQ(h.string(fld::DATAZ), QStringLiteral("R"));
    }
}

TEST_F(SettlementsHandOffTest, NumbersFollowTheLastAndADocumentIsHandedOverOnce)
{
    document(QStringLiteral("AT"), QStringLiteral("K1"));
    ASSERT_TRUE(SettlementsHandOff::run(*dm, false));
    document(QStringLiteral("AT"), QStringLiteral("K2"));
    ASSERT_TRUE(SettlementsHandOff::run(*dm, false));
    EXPECT_FALSE(SettlementsHandOff::run(*dm, false)); // already "R"

    Table t;
    ASSERT_TRUE(t.open(dekretFile()));
    ASSERT_EQ(t.recordCount(), 2);
    QList<qint64> ids;
    QStringList contractors;
    for (t.first(); !t.eof(); t.next()) {
        ids << t.integer(QStringLiteral("ID_DEK"));
        contractors << t.string(QStringLiteral("WN2"));
    }
    EXPECT_EQ(ids, (QList<qint64>{1, 2}));
    EXPECT_EQ(contractors, (QStringList{QStringLiteral("K1"), QStringLiteral("K2")}));
}

TEST_F(SettlementsHandOffTest, NextNumberFollowsTheHighestNotTheCount)
{
    addRecord(7, "W", "X9", "", "1.00");
    document(QStringLiteral("AT"), QStringLiteral("K1"));
    ASSERT_TRUE(SettlementsHandOff::run(*dm, false));
    Table t;
    ASSERT_TRUE(t.open(dekretFile()));
    ASSERT_TRUE(t.findKey({8}));
    EXPECT_EQ(t.string(QStringLiteral("WN2")), QStringLiteral("K1"));
}

TEST_F(SettlementsHandOffTest, ContractorTotalsCountOnlyOpenRecordsOfTheirSide)
{
    addRecord(1, "N", "K1", "", "100.00");
    addRecord(2, "W", "K1", "", "0.50");
    addRecord(3, "N", "K1", "", "1000.00", 1);  // settled: ID_DEKR given
    addRecord(4, "N", "K2", "", "2000.00");     // another contractor
    addRecord(5, "M", "", "K1", "10.25");
    addRecord(6, "Z", "", "K1", "4.75");
    addRecord(7, "Z", "", "K1", "3000.00", 2);  // settled
    addRecord(8, "M", "K1", "", "4000.00");     // a liability counts by MA2, not WN2
    addRecord(9, "N", "", "K1", "5000.00");     // a receivable counts by WN2, not MA2
    // A stale entry of the contractor for the year is updated, not duplicated.
    QString error;
    ASSERT_TRUE(DataTree::ensureTable(SettlementsHandOff::indeksPath(ctx), SettlementsHandOff::indeksTable(), &error));
    {
        Table i;
        ASSERT_TRUE(i.open(indeksFile()));
        i.insert();
        i.setValue(fld::NR, QStringLiteral("K1"));
        i.setValue(fld::ROK, QStringLiteral("2026"));
        i.setValue(QStringLiteral("NAL"), QStringLiteral("999.0"));
        ASSERT_TRUE(i.post());
    }

    document(QStringLiteral("AT"), QStringLiteral("K1")); // + 36.90 receivable
    ASSERT_TRUE(SettlementsHandOff::run(*dm, false));
    IndexEntry e = indexOf(QStringLiteral("K1"));
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.nal, QStringLiteral("137.4"));
    EXPECT_EQ(e.zob, QStringLiteral("15.0"));

    document(QStringLiteral("CT"), QStringLiteral("K3")); // a new contractor gets its entry
    ASSERT_TRUE(SettlementsHandOff::run(*dm, true));
    e = indexOf(QStringLiteral("K3"));
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.nal, QStringLiteral("0.0"));
    EXPECT_EQ(e.zob, QStringLiteral("36.9"));
}

TEST(SettlementsAmountFormat, OneRequiredAndOneOptionalDecimal)
{
    const struct {
        const char *amount;
        const char *text;
    } cases[] = {
        {"1234.5", "1234.5"},   {"1234.56", "1234.56"}, {"0", "0.0"},
        {"12345678.9", "12345678.9"}, {"100", "100.0"}, {"0.05", "0.05"},
        {"1.005", "1.01"},      {"-12.30", "-12.3"},    {"1234567.10", "1234567.1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettlementsHandOff::formatAmount(money(c.amount)), QLatin1String(c.text)) << c.amount;
}

} // namespace

// Closing a document as the editor and `fakturnik-cli add` both close it: after the questions
// (asked through the caller), a purchase line's old-style code is put in its normalized form
// and the unpaid document goes to the settlements program; a new document given up leaves
// nothing behind, neither in the register nor with the settlements program.
TEST_F(SettlementsHandOffTest, ClosingADocumentNormalizesItsCodesAndHandsItOver)
{
    document(QStringLiteral("CT"), QStringLiteral("K1"));
    // An old-style code typed into the line and not yet saved: closing asks, "Tak" saves it.
    ASSERT_TRUE(session->setLineField(fld::DEK, QStringLiteral("VQZ9")));
    QStringList asked;
    const auto closed = session->close({.ask = [&asked](const DocumentSession::ClosingQuestion &q) {
        asked << q.text;
        return true;
    }});
    EXPECT_EQ(closed.result, DocumentSession::Closed::Done);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    Table lines;
    ASSERT_TRUE(lines.open(fin(QStringLiteral("POZFAKS.DB"))));
    ASSERT_TRUE(lines.locate({QStringLiteral("RD"), QStringLiteral("NRD")}, {QStringLiteral("CT"), 1}));
    EXPECT_EQ(lines.string(fld::DEK), QStringLiteral("VXP1"));
    Table dekret;
    ASSERT_TRUE(dekret.open(dekretFile()));
    EXPECT_EQ(dekret.recordCount(), 1);
    dekret.close();

    // A new document with a typed field, not saved when asked: dropped, nothing handed over.
    ASSERT_TRUE(session->begin(QStringLiteral("AT")));
    ASSERT_EQ(dm->headers.state(), TableState::Insert);
    dm->headers.setValue(fld::TYT2, QStringLiteral("uwagi"));
    asked.clear();
    const auto dropped = session->close({.ask = [&asked](const DocumentSession::ClosingQuestion &q) {
        asked << q.text;
        return false;
    }});
    EXPECT_EQ(dropped.result, DocumentSession::Closed::Dropped);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS.DB"))));
    EXPECT_FALSE(headers.locate({QStringLiteral("RD")}, {QStringLiteral("AT")})) << "the dropped document is not on file";
    ASSERT_TRUE(dekret.open(dekretFile()));
    EXPECT_EQ(dekret.recordCount(), 1);
}

} // namespace qx::test
