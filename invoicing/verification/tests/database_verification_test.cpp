/*
 * Runs the checks and repairs against real table files prepared by the invoice fixture. Correct
 * documents are made through a DocumentSession, while errors are written straight into NAGFAKS.DB
 * and POZFAKS.DB, past the session that would keep headers and lines in step. The tests then
 * compare the findings, the report texts and the stored amounts. The helpers with ASSERT checks
 * return void, as those macros require, so a failed one ends the helper but not the test that
 * called it.
 */
#include "invoicing/verification/DatabaseVerification.h"

#include "foundation/core/Progress.h"
#include "foundation/store/Condition.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"
#include "qx/FieldNames.h"

namespace qx::test {
namespace {

// Counts what the checks report to their progress window.
class CountingProgress : public Progress {
public:
    // The title and the maximum are joined into one text, so a test can check the order of the
    // walks and the number of rows in a single comparison.
    void start(const QString &title, int maximum) override { titles << QStringLiteral("%1 (%2)").arg(title).arg(maximum); }
    void step() override { ++steps; }
    void stop() override {}
    QStringList titles;
    int steps = 0;
};

class DatabaseVerificationTest : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the session is built on its data
        // module.
        InvoiceRulesFixture::SetUp();
        session = std::make_unique<DocumentSession>(*dm);
        setPricing(true);
    }

    // A numbered document of the register: 3 × 10.00 at 23 % (36.90 gross), or no lines.
    void document(const QString &rd, bool withLine = true)
    {
        // Each call creates a new document, so calling it repeatedly for one register gives the
        // numbers 1, 2, 3 that the tests rely on.
        ASSERT_TRUE(session->create(rd));
        if (!withLine)
            return;
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::SVAT, QStringLiteral("23")));
        ASSERT_TRUE(session->setLineField(fld::ILOSC, 3.0));
        ASSERT_TRUE(session->setLineMoney(fld::CENA, money("10.00")));
        // Net is 3 × 10.00 = 30.00 and VAT 23 % of it is 6.90, together 36.90. Checking it here
        // proves that the session has already carried the line's amounts to the header.
        ASSERT_EQ(dm->headers.money(fld::KWOTA), money("36.90"));
    }

    // Changes stored fields of a header behind the program's back, as a damaged file or an
    // outside tool would.
    void changeHeader(const QString &rd, qint64 nrd, const QStringList &fields, const QVariantList &values)
    {
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        // The year and month are not part of the condition, so the register and number must pick
        // out one header. The expected count of 1 catches a condition that matches none or
        // several.
        Condition where = Condition::key({fld::RD, fld::NRD}, {rd, nrd});
        ASSERT_EQ(h.updateWhere(where, fields, values), 1) << qPrintable(h.lastError());
    }

    // A line whose document does not exist.
    void strayLine(const QString &rd, qint64 nrd, qint64 position)
    {
        Table l;
        ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
        l.insert();
        l.setValue(fld::RD, rd);
        l.setValue(fld::ROK, QStringLiteral("2026"));
        l.setValue(fld::MC, QStringLiteral("04"));
        l.setValue(fld::NRD, nrd);
        // Entry kind 0 makes it an ordinary document line, of the kind that run() also adds to the
        // sums.
        l.setValue(fld::AUTO, 0);
        l.setValue(fld::POZ, position);
        l.setValue(fld::NAZWA, QStringLiteral("bez dokumentu"));
        ASSERT_TRUE(l.post()) << qPrintable(l.lastError());
    }

    qint64 storedLines(const QString &rd) const
    {
        // A failed count gives -1, which differs from each count the tests expect, so an
        // unreadable file cannot pass for an empty register.
        Table l;
        l.open(fin(QStringLiteral("POZFAKS.DB")));
        return l.count(Condition().equal(fld::RD, rd)).value_or(-1);
    }

    DatabaseVerification::Result verify()
    {
        CountingProgress progress;
        QString error;
        const auto result = DatabaseVerification(*dm).run(progress, &error);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failure the caller gets an empty result and the test is already marked as failed.
        EXPECT_TRUE(result) << qPrintable(error);
        return result.value_or(DatabaseVerification::Result{});
    }

    std::unique_ptr<DocumentSession> session;
};

} // namespace

TEST_F(DatabaseVerificationTest, DocumentsWrittenByTheProgramHaveNoErrors)
{
    document(QStringLiteral("AT"));
    document(QStringLiteral("AT"));
    document(QStringLiteral("AG"));
    // A document without lines is valid: its totals agree with the empty sums.
    document(QStringLiteral("AT"), false);
    CountingProgress progress;
    const auto result = DatabaseVerification(*dm).run(progress);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->findings.isEmpty()) << qPrintable(result->report().join(QLatin1Char('\n')));
    EXPECT_EQ(progress.titles, (QStringList{QStringLiteral("Weryfikacja pozycji (3)"), QStringLiteral("Weryfikacja nagłówków (4)")}));
    // One step per row: 3 lines and 4 headers make 7.
    EXPECT_EQ(progress.steps, 7);
}

TEST_F(DatabaseVerificationTest, FindsEachKindOfErrorAndReportsItOnce)
{
    // Documents 1, 2 and 4 in AT (numbered by year): one number missing, the 3 expected.
    document(QStringLiteral("AT"));
    document(QStringLiteral("AT"));
    document(QStringLiteral("AT"));
    // Only the header's number changes. Its line stays under 3, so this one change causes an
    // orphan line, a gap in the numbers and a wrong total.
    changeHeader(QStringLiteral("AT"), 3, {fld::NRD}, {4});
    // The lines of that document now have no header; so has a stray line in AG. A line of a
    // margin register (X) is not asked about.
    strayLine(QStringLiteral("AG"), 7, 1);
    strayLine(QStringLiteral("XT"), 1, 1);
    // A total that is not the sum of the document's lines.
    changeHeader(QStringLiteral("AT"), 2, {fld::KWOTA}, {money("40.00").units()});

    const auto result = verify();
    EXPECT_EQ(result.count(DatabaseVerification::Kind::OrphanLine), 2);
    EXPECT_EQ(result.count(DatabaseVerification::Kind::Numbering), 1);
    // Document 4 has no lines of its own (they are under 3), so its totals are wrong too.
    EXPECT_EQ(result.count(DatabaseVerification::Kind::WrongTotal), 2);
    // AG comes before AT although its line was written last, because the rows are read in key
    // order. The AT places have no month, as that register is numbered by year.
    EXPECT_EQ(result.report(),
              (QStringList{QStringLiteral("Brak nagłówka dla pozycji  AG 2026.04 nr 7 poz. 1"),
                           QStringLiteral("Brak nagłówka dla pozycji  AT 2026 nr 3 poz. 1"),
                           QStringLiteral("Błąd numeratora dla numeru :3  (AT 2026)"),
                           QStringLiteral("Błąd sumy w nagłówku faktury AT 2026 nr 2"),
                           QStringLiteral("Błąd sumy w nagłówku faktury AT 2026 nr 4")}));
}

TEST_F(DatabaseVerificationTest, NumbersStartAgainInEveryRegisterAndMonth)
{
    // AG 04 holds 1 and 2 and is in order. AG 05 starts again at 1, then has 3 where 2 is
    // expected. AT begins with 2, so 1 is missing. That makes two findings from five headers.
    const struct {
        const char *rd;
        const char *mc;
        int nrd;
    } headers[] = {{"AG", "04", 1}, {"AG", "04", 2}, {"AG", "05", 1}, {"AG", "05", 3}, {"AT", "04", 2}};
    // Headers written straight to the file, as a damaged or hand-edited file may hold them.
    Table h;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    // Gives each header a different AUTO, the last field of its key.
    qint64 counter = 100;
    for (const auto &r : headers) {
        QVariantList key = {QLatin1String(r.rd), QStringLiteral("2026"), QLatin1String(r.mc), r.nrd, ++counter};
        h.insert();
        for (int i = 0; i < key.size(); ++i)
            h.setValue(DatabaseVerification::headerKeyFields()[i], key[i]);
        ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
    }
    // Other kinds of finding are filtered out, so the test depends on the numbering alone.
    QStringList numbering;
    for (const auto &f : verify().findings)
        if (f.kind == DatabaseVerification::Kind::Numbering)
            numbering << f.text;
    EXPECT_EQ(numbering, (QStringList{QStringLiteral("Błąd numeratora dla numeru :2  (AG 2026.05)"),
                                      QStringLiteral("Błąd numeratora dla numeru :1  (AT 2026.04)")}));
}

TEST_F(DatabaseVerificationTest, RemoveAndRepairMendEverythingFoundAndNothingElse)
{
    document(QStringLiteral("AT"));
    document(QStringLiteral("AT"));
    // More than a window would list: the repair must cover every finding.
    for (int position = 1; position <= 150; ++position)
        strayLine(QStringLiteral("AG"), 9, position);
    changeHeader(QStringLiteral("AT"), 1, {fld::NETTO, fld::VAT, fld::KWOTA}, {0, 0, 0});
    // Together with the change above, this covers a header with all three totals wrong and one
    // with a single wrong amount; the repair has to rewrite both in full.
    changeHeader(QStringLiteral("AT"), 2, {fld::VAT}, {money("1.00").units()});

    const auto found = verify();
    ASSERT_EQ(found.count(DatabaseVerification::Kind::OrphanLine), 150);
    ASSERT_EQ(found.count(DatabaseVerification::Kind::WrongTotal), 2);

    DatabaseVerification verification(*dm);
    QString error;
    // The same findings serve both calls: deleting the orphan lines does not touch the headers
    // whose keys the second call uses.
    EXPECT_EQ(verification.removeOrphanLines(found, &error), 150) << qPrintable(error);
    EXPECT_EQ(verification.repairTotals(found, &error), 2) << qPrintable(error);

    EXPECT_EQ(storedLines(QStringLiteral("AG")), 0);
    EXPECT_EQ(storedLines(QStringLiteral("AT")), 2) << "the documents' own lines stay";
    Table h;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    // Both documents were made alike, so the same three amounts are expected for each, whatever
    // was damaged.
    for (qint64 nrd : {1, 2}) {
        const auto totals = h.firstValues({fld::NETTO, fld::VAT, fld::KWOTA}, Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), nrd}));
        ASSERT_TRUE(totals && totals->size() == 3);
        EXPECT_EQ(Money::fromUnits(totals->at(0).toLongLong()), money("30.00")) << nrd;
        EXPECT_EQ(Money::fromUnits(totals->at(1).toLongLong()), money("6.90")) << nrd;
        EXPECT_EQ(Money::fromUnits(totals->at(2).toLongLong()), money("36.90")) << nrd;
    }
    // A fresh run over the files shows that the repairs left nothing behind and caused no new
    // error.
    EXPECT_TRUE(verify().findings.isEmpty());
}

} // namespace qx::test
