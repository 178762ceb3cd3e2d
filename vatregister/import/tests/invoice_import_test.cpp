/*
 * Runs the import against a test company: documents are added to its invoicing data, a month is
 * imported, and the working entries are read back by register and import mark. The cases cover
 * first and repeated imports, removed documents, equal numbers in different months, posted months,
 * currency, period selection and the codes kept on an entry. The fixture's import also renumbers
 * the entries after a successful run, while the last test calls InvoiceImport directly and sets up
 * a company of its own.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/import/InvoiceImport.h"

#include "foundation/core/Progress.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::DocLine;
using test::zl;

class InvoiceImportTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on c.dm being
    // there.
    void SetUp() override { ASSERT_TRUE(c.start()) << qPrintable(c.error()); }

    // The import as the window and the command line run it: then the entries numbered by date.
    std::optional<InvoiceImport::Result> import(const char *month)
    {
        NullProgress progress;
        const auto result = InvoiceImport(*c.dm).run(QLatin1String(month), progress);
        if (result) {
            // Numbering runs only after a successful import. EXPECT is used because the ASSERT
            // macros return without a value and do not compile in a function that returns one.
            EXPECT_TRUE(RegisterWork(*c.dm).renumber(false));
        }
        return result;
    }
    // An entry's field by the register and the document's mark.
    QVariant field(const QString &rd, const QString &mark, const QString &f)
    {
        // An entry that is not found gives a null QVariant, which is how a test tells that an
        // entry is gone.
        return c.dm->workingEntries.firstValue(f, Condition().equal(fld::RD, rd).equal(fld::NRKOMP, mark)).value_or(QVariant());
    }
    Money amount(const QString &rd, const QString &mark, const QString &f)
    {
        // A missing entry reads as zero here, so an expected zero proves something only beside
        // another check that the entry exists.
        return Money::fromUnits(field(rd, mark, f).toLongLong());
    }
    // A failed count gives -1, which matches no expected number of entries, not even zero.
    qint64 entries() { return c.dm->workingEntries.count().value_or(-1); }

    const QString fv = QStringLiteral("AFV");
    const QString fz = QStringLiteral("CFZ");
    test::VatTestCompany c;
};

TEST_F(InvoiceImportTest, ASalesInvoiceAndAPurchaseBecomeEntriesOfTheirRegisters)
{
    // The arguments are the register, the document's month and number, its VAT period and its
    // date. The amounts of a line go net, tax, gross here, unlike ImportCodes::Line, where the
    // gross comes before the tax.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 5, QStringLiteral("2026.03"), QStringLiteral("2026.03.04"),
                              {{"S.00", "23", 100, 23, 123}, {"S.00", "zw", 50, 0, 50}}));
    ASSERT_TRUE(c.addDocument(fz, QStringLiteral("03"), 2, QStringLiteral("2026.03"), QStringLiteral("2026.03.06"),
                              {{"VAS5", "23", 100, 23, 123}, {"VXP0", "23", 10, 2.3, 12.3}}));
    const auto r = import("03");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->made, 2);
    const QString sale = InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("03"), 5);
    // The three-letter code is padded with one space to four characters and the number with zeros
    // to four digits.
    EXPECT_EQ(sale, QStringLiteral("AFV /202603/0005"));
    EXPECT_EQ(amount(fv, sale, fld::NETTO22), zl(100));
    EXPECT_EQ(amount(fv, sale, fld::VAT22), zl(23));
    EXPECT_EQ(amount(fv, sale, fld::NETTOZW), zl(50));
    EXPECT_EQ(amount(fv, sale, fld::BRUTTO), zl(173));
    EXPECT_EQ(field(fv, sale, fld::MC).toString(), QStringLiteral("03"));
    EXPECT_EQ(field(fv, sale, fld::DATA).toString(), QStringLiteral("2026.03.04"));
    EXPECT_EQ(field(fv, sale, fld::LP).toLongLong(), 1); // numbered after the import
    EXPECT_EQ(field(fv, sale, fld::NAZ1).toString(), QStringLiteral("Kontrahent 5"));
    const QString purchase = InvoiceImport::markOf(fz, QStringLiteral("2026"), QStringLiteral("03"), 2);
    EXPECT_EQ(amount(fz, purchase, fld::NETTOWNT), zl(100));
    EXPECT_EQ(amount(fz, purchase, fld::VATWNT), zl(23));
    EXPECT_EQ(amount(fz, purchase, fld::NETTOST), zl(100));
    // Half of the 23 tax of the VAS5 line; VATWNT above keeps the whole 23.
    EXPECT_EQ(amount(fz, purchase, fld::VATST), zl(11.5));
    // The VXP0 line reaches no net column, so its 10 must not appear here.
    EXPECT_EQ(amount(fz, purchase, fld::NETTOZ), Money());
    // Both lines count towards the gross, the one without deduction too: 123 + 12.3 = 135.3.
    EXPECT_EQ(amount(fz, purchase, fld::BRUTTO), zl(135.3));
    EXPECT_EQ(field(fz, purchase, fld::NUMER).toString(), QStringLiteral("ZAK/2"));
}

TEST_F(InvoiceImportTest, ImportingAgainRewritesTheSameEntriesAndRemovesThoseWhoseDocumentIsGone)
{
    // The amounts differ by document (100, 200, 300) and the dates run from 2026.03.11 to
    // 2026.03.13.
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), n, QStringLiteral("2026.03"), QStringLiteral("2026.03.1%1").arg(n),
                                  {{"S.00", "23", 100.0 * n, 23.0 * n, 123.0 * n}}));
    // Belongs to April, so importing March must still give three entries and not four.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("04"), 1, QStringLiteral("2026.04"), QStringLiteral("2026.04.01"),
                              {{"S.00", "23", 9, 2.07, 11.07}}));
    ASSERT_TRUE(import("03"));
    ASSERT_EQ(entries(), 3);
    // A hand-made entry of the month stays whatever the import does.
    Table &w = c.dm->workingEntries;
    // No NRKOMP is set, so nothing ties this entry to a document, and the removal of entries
    // without a document must pass it by.
    w.insert();
    w.setValue(fld::RD, fv);
    w.setValue(fld::MC, QStringLiteral("03"));
    w.setValue(fld::DATA, QStringLiteral("2026.03.20"));
    ASSERT_TRUE(w.post());

    const auto again = import("03");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->made, 0);
    EXPECT_EQ(again->updated, 3);
    // The first import was followed by a renumbering, so an entry's LP written in between must not
    // count as a changed value.
    EXPECT_EQ(again->changed, 0);
    EXPECT_EQ(again->removed, 0);
    // Three imported entries and the one made by hand.
    EXPECT_EQ(entries(), 4);

    ASSERT_TRUE(c.removeDocument(fv, QStringLiteral("03"), 2));
    const auto third = import("03");
    ASSERT_TRUE(third);
    // Only the entry of document 2 goes: four entries less one leaves documents 1 and 3 and the
    // entry made by hand.
    EXPECT_EQ(third->removed, 1);
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(field(fv, InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("03"), 2), fld::RD).isNull());
}

// The mark takes the document's own month, not its VAT period: 202602/0005 and 202603/0005. Were
// the period used, both documents would share one mark and one entry would overwrite the other.
TEST_F(InvoiceImportTest, DocumentFiveOfFebruaryAndOfMarchKeepTheirOwnEntries)
{
    // Monthly numbering: both are number 5; February's is settled in March.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("02"), 5, QStringLiteral("2026.03"), QStringLiteral("2026.02.27"),
                              {{"S.00", "23", 100, 23, 123}}));
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 5, QStringLiteral("2026.03"), QStringLiteral("2026.03.02"),
                              {{"S.00", "23", 200, 46, 246}}));
    const auto r = import("03");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->made, 2);
    EXPECT_EQ(amount(fv, InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("02"), 5), fld::NETTO22), zl(100));
    EXPECT_EQ(amount(fv, InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("03"), 5), fld::NETTO22), zl(200));
    // Imported again, each stays with its own document.
    const auto again = import("03");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->removed, 0);
    EXPECT_EQ(entries(), 2);
}

TEST_F(InvoiceImportTest, APostedMonthIsRefusedAndLeftAsItIs)
{
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 1, QStringLiteral("2026.03"), QStringLiteral("2026.03.04"),
                              {{"S.00", "23", 100, 23, 123}}));
    // The month must be posted before the import runs, as the refusal is what is tested; the
    // document itself would qualify.
    ASSERT_TRUE(PostedMonths(c.dm->summary).setPosted(3, true));
    EXPECT_FALSE(import("03"));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Okres zamknięty . BRAK mozliwości IMPORTU.")));
    EXPECT_EQ(entries(), 0);
    // A month outside "01".."12" gives no result either, rather than an empty one with zero
    // counts.
    EXPECT_FALSE(import("13"));
}

TEST_F(InvoiceImportTest, ACurrencyInvoiceEntersInZlotyAsItsLinesHoldThem)
{
    // The invoicing program keeps a line's values in złoty (its price taken at the document's
    // rate); the register takes them as they are, never at the rate a second time.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 1, QStringLiteral("2026.03"), QStringLiteral("2026.03.04"),
                              {{"S.11", " 0", 430, 0, 430}}, {}, QStringLiteral("EUR")));
    ASSERT_TRUE(import("03"));
    // 430 is the line's net as stored; converting it at a rate again would give another amount.
    EXPECT_EQ(amount(fv, InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("03"), 1), fld::NETTOWDT), zl(430));
}

TEST_F(InvoiceImportTest, DocumentsOfOtherPeriodsAndRegistersStayOut)
{
    // Dated in March but settled in April: the period decides, not the date.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 1, QStringLiteral("2026.04"), QStringLiteral("2026.03.31"),
                              {{"S.00", "23", 100, 23, 123}}));
    // A document with no VAT period belongs to no month's import.
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 2, QString(), QStringLiteral("2026.03.31"),
                              {{"S.00", "23", 100, 23, 123}}));
    // The period fits, but EPRO is not among the imported registers.
    ASSERT_TRUE(c.addDocument(QStringLiteral("EPRO"), QStringLiteral("03"), 1, QStringLiteral("2026.03"),
                              QStringLiteral("2026.03.31"), {{"S.00", "23", 100, 23, 123}}));
    const auto r = import("03");
    ASSERT_TRUE(r);
    // The result is present with zero counts: finding nothing to import is a success, unlike a
    // refusal.
    EXPECT_EQ(r->made, 0);
    const auto april = import("04");
    ASSERT_TRUE(april);
    // The first document, left out of March, comes in with its own period.
    EXPECT_EQ(april->made, 1);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The codes of the audit file: the invoice's KSeF number comes with the import once the invoice
// has it and takes the place of a mark typed before; the codes the user typed stay on import.
TEST(InvoiceImportCodes, TheKsefNumberComesWithTheInvoiceAndTypedCodesStay)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    const QString fv = QStringLiteral("AFV");
    ASSERT_TRUE(c.addDocument(fv, QStringLiteral("03"), 1, QStringLiteral("2026.03"), QStringLiteral("2026.03.04"),
                              {{"S.00", "23", 100, 23, 123}}));
    NullProgress progress;
    ASSERT_TRUE(InvoiceImport(*c.dm).run(QStringLiteral("03"), progress));
    const QString mark = InvoiceImport::markOf(fv, QStringLiteral("2026"), QStringLiteral("03"), 1);
    Table &w = c.dm->workingEntries;
    // Places the table on the imported entry; the reads and the edit below work on that row.
    ASSERT_TRUE(w.locate({fld::NRKOMP}, {mark}));
    EXPECT_EQ(w.string(fld::KSEF), QString());
    ASSERT_TRUE(w.edit());
    ASSERT_TRUE(w.setValue(fld::KSEFOZN, QStringLiteral("OFF")));
    ASSERT_TRUE(w.setValue(fld::GTU, QStringLiteral("06")));
    ASSERT_TRUE(w.setValue(fld::OZNACZ, QStringLiteral("TP")));
    ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    {
        // The number is written on the invoice itself, as the import has to bring it over. The
        // inner scope closes this table object before the second import starts.
        Table h;
        ASSERT_TRUE(h.open(c.fin(QStringLiteral("NAGFAKS"))));
        // Register and number are enough to find the header, since the company has just this one
        // document.
        ASSERT_TRUE(h.locate({fld::RD, fld::NRD}, {fv, 1}));
        ASSERT_TRUE(h.edit());
        ASSERT_TRUE(h.setValue(fld::KSEF, QStringLiteral("5260250274-20260304-0A1B2C3D4E5F-7A")));
        ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
    }
    ASSERT_TRUE(InvoiceImport(*c.dm).run(QStringLiteral("03"), progress));
    // Reads the entry afresh by its mark instead of relying on where w stood before the import.
    // The values come in the order of the fields asked for.
    const auto codes = w.firstValues({fld::KSEF, fld::KSEFOZN, fld::GTU, fld::OZNACZ}, Condition().equal(fld::NRKOMP, mark));
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->at(0).toString(), QStringLiteral("5260250274-20260304-0A1B2C3D4E5F-7A"));
    // The typed OFF is cleared, because the number has taken its place.
    EXPECT_EQ(codes->at(1).toString(), QString());
    EXPECT_EQ(codes->at(2).toString(), QStringLiteral("06"));
    EXPECT_EQ(codes->at(3).toString(), QStringLiteral("TP"));
}

} // namespace
} // namespace qx
